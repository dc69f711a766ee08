// Drives the real program in a real X window the way an operator would: the
// pointer moves, the buttons are pressed, and the main window and both
// notices of a run are saved as pictures.
//
//   app_screen_driver <program> <folder for the pictures>
//
// Runs on an X display (for example under xvfb-run) with the XTEST extension.
// Exit status 0 when the program went through the run and ended with "Konec".
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <dlfcn.h>
#include <optional>

namespace {

const QString kMainTitle = QStringLiteral("Velmora DA Ruvaruvi 2022");
const QString kNoticeTitle = QStringLiteral("Velmora DIZ 2019");

// The two calls of the X test extension, taken from its library at run time.
using FakeMotion = int (*)(Display *, int, int, int, unsigned long);
using FakeButton = int (*)(Display *, unsigned int, Bool, unsigned long);

struct Pointer {
    FakeMotion motion = nullptr;
    FakeButton button = nullptr;
};

std::optional<Pointer> LoadPointer()
{
    void *lib = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib)
        return std::nullopt;
    Pointer p;
    p.motion = reinterpret_cast<FakeMotion>(dlsym(lib, "XTestFakeMotionEvent"));
    p.button = reinterpret_cast<FakeButton>(dlsym(lib, "XTestFakeButtonEvent"));
    if (!p.motion || !p.button)
        return std::nullopt;
    return p;
}

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "screen driver: %s\n", qPrintable(why));
    std::exit(1);
}

void Say(const QString &what)
{
    std::fprintf(stderr, "screen driver: %s\n", qPrintable(what));
}

QString Title(Display *dpy, Window w)
{
    const Atom names[] = {XInternAtom(dpy, "_NET_WM_NAME", False), XA_WM_NAME};
    for (Atom name : names) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, w, name, 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            const QString title =
                QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
            XFree(data);
            if (!title.isEmpty())
                return title;
        }
    }
    return {};
}

// Mapped windows with this title, searched below the root window.
QList<Window> FindWindows(Display *dpy, Window parent, const QString &title)
{
    QList<Window> found;
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (Title(dpy, children[i]) == title)
            found << children[i];
        else
            found << FindWindows(dpy, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

Window WaitForWindow(Display *dpy, const QString &title, const QList<Window> &notThese,
                     int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (Window w : FindWindows(dpy, DefaultRootWindow(dpy), title)) {
            if (!notThese.contains(w))
                return w;
        }
        QThread::msleep(100);
    }
    Fail(QStringLiteral("no window \"%1\" appeared").arg(title));
}

void WaitUntilGone(Display *dpy, Window w, const QString &title, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!FindWindows(dpy, DefaultRootWindow(dpy), title).contains(w))
            return;
        QThread::msleep(100);
    }
    Fail(QStringLiteral("window \"%1\" stayed open").arg(title));
}

QPoint Origin(Display *dpy, Window w)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

// Moves the pointer onto (x, y) of the window's client area and clicks there.
void Click(Display *dpy, const Pointer &pointer, Window w, int x, int y)
{
    const QPoint at = Origin(dpy, w) + QPoint(x, y);
    pointer.motion(dpy, -1, at.x() - 5, at.y() - 3, 0);
    XFlush(dpy);
    QThread::msleep(150);
    pointer.motion(dpy, -1, at.x(), at.y(), 0);
    XFlush(dpy);
    QThread::msleep(150);
    pointer.button(dpy, 1, True, 0);
    XFlush(dpy);
    QThread::msleep(80);
    pointer.button(dpy, 1, False, 0);
    XFlush(dpy);
}

// Saves the window's picture, or the whole screen's for window 0.
void Save(Window w, const QString &path)
{
    // A moment for the window to paint itself after it appeared or changed.
    QThread::msleep(700);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(WId(w)).toImage();
    if (image.isNull() || !image.save(path))
        Fail(QStringLiteral("could not save %1").arg(path));
    Say(QStringLiteral("saved %1 (%2 x %3)").arg(path).arg(image.width()).arg(image.height()));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        Fail(QStringLiteral("usage: app_screen_driver <program> <folder>"));
    const QString program = args.at(1);
    const QDir out(args.at(2));

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        Fail(QStringLiteral("no X display"));
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(dpy, "XTEST", &opcode, &event, &error))
        Fail(QStringLiteral("the X server has no XTEST extension"));
    const std::optional<Pointer> pointer = LoadPointer();
    if (!pointer)
        Fail(QStringLiteral("libXtst.so.6 is missing"));

    QProcess velmora;
    velmora.setProcessChannelMode(QProcess::ForwardedChannels);
    velmora.start(program, {});
    if (!velmora.waitForStarted(10000))
        Fail(QStringLiteral("could not start %1").arg(program));

    const Window main = WaitForWindow(dpy, kMainTitle, {}, 30000);
    Save(main, out.filePath(QStringLiteral("main-window.png")));

    // The run button, then the reminder.
    Click(dpy, *pointer, main, 56 + 240, 355 + 20);
    const Window reminder = WaitForWindow(dpy, kNoticeTitle, {}, 30000);
    Save(reminder, out.filePath(QStringLiteral("reminder-notice.png")));
    Save(0, out.filePath(QStringLiteral("screen-during-run.png")));
    Click(dpy, *pointer, reminder, 180 + 87, 171 + 20);
    WaitUntilGone(dpy, reminder, kNoticeTitle, 10000);

    // The completion notice ends the run.
    const Window completion = WaitForWindow(dpy, kNoticeTitle, {}, 120000);
    Save(completion, out.filePath(QStringLiteral("completion-notice.png")));
    Click(dpy, *pointer, completion, 180 + 87, 171 + 20);
    WaitUntilGone(dpy, completion, kNoticeTitle, 10000);
    Save(main, out.filePath(QStringLiteral("main-window-after-run.png")));

    // "Konec" ends the program.
    Click(dpy, *pointer, main, 208 + 87, 459 + 20);
    if (!velmora.waitForFinished(15000))
        Fail(QStringLiteral("the program did not end after \"Konec\""));
    if (velmora.exitStatus() != QProcess::NormalExit || velmora.exitCode() != 0)
        Fail(QStringLiteral("the program ended with status %1").arg(velmora.exitCode()));
    XCloseDisplay(dpy);
    Say(QStringLiteral("done"));
    return 0;
}
