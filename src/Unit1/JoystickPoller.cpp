#include "Unit1/JoystickPoller.h"
#include "Unit1/AfterFirstPaint.h"

#include "Common/Settings.h"
#include "Unit1/KeyboardRepeat.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <future>
#include <type_traits>

#include <QLibrary>

#include <SDL.h>

namespace {

// SDL is loaded when the first poll needs it, not with the program, and on
// a thread of its own: its library and the sound and video libraries it
// brings cost more than the window's own start, and the window is not to
// wait for them. Without it there is no joystick, nothing else.
struct SdlJoystick {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_JoystickUpdate) JoystickUpdate = nullptr;
    decltype(&SDL_NumJoysticks) NumJoysticks = nullptr;
    decltype(&SDL_JoystickOpen) JoystickOpen = nullptr;
    decltype(&SDL_JoystickClose) JoystickClose = nullptr;
    decltype(&SDL_JoystickGetAttached) JoystickGetAttached = nullptr;
    decltype(&SDL_JoystickNumButtons) JoystickNumButtons = nullptr;
    decltype(&SDL_JoystickGetButton) JoystickGetButton = nullptr;
    decltype(&SDL_JoystickNumAxes) JoystickNumAxes = nullptr;
    decltype(&SDL_JoystickGetAxis) JoystickGetAxis = nullptr;
    decltype(&SDL_JoystickNumHats) JoystickNumHats = nullptr;
    decltype(&SDL_JoystickGetHat) JoystickGetHat = nullptr;
    bool loaded = false;
};

SdlJoystick loadSdl()
{
    SdlJoystick a;
#if defined(Q_OS_WIN)
    QLibrary lib(QStringLiteral("SDL2"));
#else
    QLibrary lib(QStringLiteral("SDL2-2.0"), 0);
#endif
    if (!lib.load())
        return a;
    bool all = true;
    auto get = [&lib, &all](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
        all = all && fn;
    };
    get(a.SetHint, "SDL_SetHint");
    get(a.InitSubSystem, "SDL_InitSubSystem");
    get(a.QuitSubSystem, "SDL_QuitSubSystem");
    get(a.JoystickUpdate, "SDL_JoystickUpdate");
    get(a.NumJoysticks, "SDL_NumJoysticks");
    get(a.JoystickOpen, "SDL_JoystickOpen");
    get(a.JoystickClose, "SDL_JoystickClose");
    get(a.JoystickGetAttached, "SDL_JoystickGetAttached");
    get(a.JoystickNumButtons, "SDL_JoystickNumButtons");
    get(a.JoystickGetButton, "SDL_JoystickGetButton");
    get(a.JoystickNumAxes, "SDL_JoystickNumAxes");
    get(a.JoystickGetAxis, "SDL_JoystickGetAxis");
    get(a.JoystickNumHats, "SDL_JoystickNumHats");
    get(a.JoystickGetHat, "SDL_JoystickGetHat");
    // Kept loaded for the program's life.
    a.loaded = all;
    return a;
}

// The loaded API once the loading has ended, nothing before; the first call starts it.
const SdlJoystick *sdlIfLoaded()
{
    static std::shared_future<SdlJoystick> loading = std::async(std::launch::async, loadSdl).share();
    if (loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return &loading.get();
}

// For the destructor of a poller that opened SDL: it was loaded by then.
const SdlJoystick &sdl()
{
    return *sdlIfLoaded();
}

} // namespace

JoystickPoller::JoystickPoller(QWidget *window, Settings &settings, QAbstractItemView *gameList,
                               QAbstractItemView *familyList, QAction *play, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings), m_list(gameList), m_family(familyList), m_play(play),
      m_timer(new QTimer(this))
{
    m_clock.start();
    m_nav.setRepeatDelay(KeyboardRepeat::delay());
    m_source = [this] { return readSdl(); };
    m_timer->setObjectName(QStringLiteral("JoyTimer"));
    m_timer->setInterval(kInterval);
    connect(m_timer, &QTimer::timeout, this, &JoystickPoller::poll);
    // The first poll loads SDL: that waits until the game list is on screen.
    AfterFirstPaint::run(gameList->viewport(), this, [this] { m_timer->start(); });
}

JoystickPoller::~JoystickPoller()
{
    if (m_joystick)
        sdl().JoystickClose(static_cast<SDL_Joystick *>(m_joystick));
    if (m_sdl)
        sdl().QuitSubSystem(SDL_INIT_JOYSTICK);
}

void JoystickPoller::bindActions(QAction *select, QAction *pov)
{
    m_select = select;
    m_pov = pov;
    for (QAction *a : {select, pov}) {
        a->setEnabled(true);
        a->setProperty("built", true);
        a->setCheckable(true);
    }
    connect(select, &QAction::triggered, this, [this] {
        m_settings.joystickInInterface = !m_settings.joystickInInterface;
        updateActions();
    });
    connect(pov, &QAction::triggered, this, [this] {
        m_settings.usePov = !m_settings.usePov;
        updateActions();
    });
    updateActions();
}

void JoystickPoller::updateActions()
{
    if (m_select)
        m_select->setChecked(m_settings.joystickInInterface);
    if (m_pov)
        m_pov->setChecked(m_settings.usePov);
}

bool JoystickPoller::joystickOpen() const
{
    return m_joystick != nullptr;
}

std::optional<JoySample> JoystickPoller::readSdl()
{
    const SdlJoystick *loaded = sdlIfLoaded();
    if (!loaded || !loaded->loaded)
        return std::nullopt;
    const SdlJoystick &api = *loaded;
    if (!m_sdl) {
        // Joysticks only: no video, no sound, and no signal handlers of SDL's own.
        api.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        api.SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (api.InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return std::nullopt;
        m_sdl = true;
    }
    // Finds pads plugged in since the last poll and reads the open one.
    api.JoystickUpdate();
    auto *joy = static_cast<SDL_Joystick *>(m_joystick);
    if (joy && !api.JoystickGetAttached(joy)) {
        api.JoystickClose(joy);
        m_joystick = joy = nullptr;
    }
    if (!joy) {
        if (api.NumJoysticks() < 1)
            return std::nullopt;
        joy = api.JoystickOpen(0);
        if (!joy)
            return std::nullopt;
        m_joystick = joy;
        api.JoystickUpdate();
    }
    JoySample s;
    const int buttons = qMin(api.JoystickNumButtons(joy), 32);
    for (int b = 0; b < buttons; ++b) {
        if (api.JoystickGetButton(joy, b))
            s.buttons |= 1u << b;
    }
    if (api.JoystickNumAxes(joy) >= 2) {
        s.x = int(api.JoystickGetAxis(joy, 0)) + 32768;
        s.y = int(api.JoystickGetAxis(joy, 1)) + 32768;
    }
    if (api.JoystickNumHats(joy) >= 1) {
        switch (api.JoystickGetHat(joy, 0)) {
        case SDL_HAT_UP: s.pov = 0; break;
        case SDL_HAT_RIGHT: s.pov = 9000; break;
        case SDL_HAT_DOWN: s.pov = 18000; break;
        case SDL_HAT_LEFT: s.pov = 27000; break;
        default: s.pov = 65535; break;
        }
    }
    return s;
}

void JoystickPoller::poll()
{
    // Off from the start: SDL is not even loaded. Once it is, the pad is
    // still followed (one pulled out is let go) while nothing moves.
    if (!m_settings.joystickInInterface && !m_sdl)
        return;
    const std::optional<JoySample> sample = m_source();
    // Nothing happens while another program (MAME, say) is in front.
    if (!sample || !m_settings.joystickInInterface || !QApplication::activeWindow())
        return;
    m_nav.setUsePov(m_settings.usePov);
    const int rows = m_list->model() ? m_list->model()->rowCount() : 0;
    const QModelIndex current = m_list->currentIndex();
    const JoyStep step = m_nav.poll(*sample, m_clock.elapsed() + 1, rows, current.isValid() ? current.row() : -1);
    if (step.launch && m_play)
        m_play->trigger();
    auto postKey = [this](Qt::Key key) {
        QCoreApplication::postEvent(m_list, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(m_list, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    };
    if (step.pageUp)
        postKey(Qt::Key_PageUp);
    if (step.pageDown)
        postKey(Qt::Key_PageDown);
    if (step.moveTo >= 0) {
        const QModelIndex to = m_list->model()->index(step.moveTo, 0);
        m_list->selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(to, QAbstractItemView::EnsureVisible);
    }
    if (step.scroll != 0) {
        QAbstractItemView *view = m_family->hasFocus() ? m_family : (m_list->hasFocus() ? m_list : nullptr);
        if (view)
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + step.scroll);
    }
}
