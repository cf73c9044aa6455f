#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the cloud update tests: each
// path answers with a fixed status, body and headers; one request per
// connection.
class TestHttpServer : public QObject {
public:
    struct Resource {
        int status = 200;
        QByteArray body;
        QByteArray etag;              // no ETag header when empty
        bool sendLength = true;
        qsizetype cutAfter = -1;      // close the connection after this many body bytes
        bool stall = false;           // send the first block, then nothing until the client leaves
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
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
        if (!r.etag.isEmpty())
            head += "ETag: " + r.etag + "\r\n";
        if (r.sendLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        if (method == "HEAD") {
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
        s->write(r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Resource> m_resources;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
