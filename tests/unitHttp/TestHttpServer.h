#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for the cloud update tests: each
// path answers with a fixed status, body and headers; one request per
// connection. It also plays a hostile server: a body without end, a body
// one byte at a time, a length that lies, any header bytes at all.
class TestHttpServer : public QObject {
public:
    struct Resource {
        int status = 200;
        QByteArray body;
        QByteArray etag;              // no ETag header when empty; sent as it stands, CR and all
        bool sendLength = true;
        qsizetype cutAfter = -1;      // close the connection after this many body bytes
        bool stall = false;           // send the first block, then nothing until the client leaves
        QByteArray contentType{};     // no Content-Type header when empty
        bool lengthOnGet = true;      // false: only the HEAD announces the length
        qint64 stream = -1;           // GET sends this many bytes of filler instead of the body (-1: off)
        int trickleMs = 0;            // GET sends the body one byte every this many milliseconds
    };

    TestHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void set(const QByteArray &path, const Resource &r) { m_resources.insert(path, r); }
    void remove(const QByteArray &path) { m_resources.remove(path); }
    Resource &at(const QByteArray &path) { return m_resources[path]; }
    QList<QByteArray> requests; // "METHOD path", in order
    std::function<void()> onStall; // called once a stalled body's first block is sent
    qint64 streamed = 0;           // filler bytes written so far, over all requests

private:
    void serve(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        disconnect(s, &QTcpSocket::readyRead, this, nullptr);
        if (line.size() < 2)
            return;
        const QByteArray method = line[0];
        const QByteArray path = line[1];
        requests << method + ' ' + path;
        Resource r;
        if (m_resources.contains(path)) {
            r = m_resources.value(path);
        } else {
            r.status = 404;
            r.body = "<html>not found</html>";
        }
        const bool get = method != "HEAD";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
        if (!r.etag.isEmpty())
            head += "ETag: " + r.etag + "\r\n";
        if (!r.contentType.isEmpty())
            head += "Content-Type: " + r.contentType + "\r\n";
        if (r.sendLength && (!get || r.lengthOnGet))
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        if (!get) {
            s->disconnectFromHost();
            return;
        }
        if (r.stall) {
            s->write(r.body.left(1024));
            s->flush();
            if (onStall)
                onStall();
            return; // the client aborts; the socket goes when it disconnects
        }
        if (r.stream >= 0) {
            streamFiller(s, r.stream);
            return;
        }
        if (r.trickleMs > 0) {
            trickle(s, r.body, r.trickleMs);
            return;
        }
        s->write(r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body);
        s->disconnectFromHost();
    }

    // Blocks of filler, each written once the socket has room, until TOTAL or the client leaves.
    void streamFiller(QTcpSocket *s, qint64 total)
    {
        auto left = std::make_shared<qint64>(total);
        auto more = [this, s, left] {
            static const QByteArray block(64 * 1024, '\n');
            while (*left > 0 && s->bytesToWrite() < 4 * block.size()) {
                const qint64 n = qMin<qint64>(*left, block.size());
                s->write(block.constData(), n);
                *left -= n;
                streamed += n;
            }
            if (*left == 0 && s->bytesToWrite() == 0)
                s->disconnectFromHost();
        };
        connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    }

    void trickle(QTcpSocket *s, const QByteArray &body, int ms)
    {
        auto *timer = new QTimer(s);
        auto at = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, s, [s, body, at, timer] {
            if (*at >= body.size()) {
                timer->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(body.mid((*at)++, 1));
        });
        timer->start(ms);
    }

    QTcpServer m_server;
    QHash<QByteArray, Resource> m_resources;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
