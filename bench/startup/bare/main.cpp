// The baseline of the start-up and memory benchmark: a bare two-window Qt WebEngine program, each window loading a
// small page, with nothing of Halvern in it. What Halvern takes beyond this is what it adds.
#include <QApplication>
#include <QWebEngineView>

namespace {

const char kPage[] = R"(<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Bare</title>
<style>body{font-family:sans-serif;background:#101522;color:#eee;margin:0;display:grid;place-items:center;height:100vh}</style>
</head><body><main><h1>Welcome back</h1><button type="button">Sign in</button></main></body></html>)";

} // namespace

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    QWebEngineView main;
    main.resize(1200, 800);
    main.setHtml(QString::fromUtf8(kPage));
    main.show();

    QWebEngineView widget;
    widget.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    widget.resize(420, 220);
    widget.setHtml(QString::fromUtf8(kPage));
    widget.show();

    return QApplication::exec();
}
