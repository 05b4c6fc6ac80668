// The anchor of the start-up benchmark: a bare Qt Widgets window of the main window's shape at
// start (two notebooks with its tab names, a status bar), which ends once its first paint is
// done. It links Qt Widgets only, so it shows what any Qt program of that shape costs.
#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <cstdio>

namespace {

// Ends the program after the window's first paint, once that paint has returned.
class FirstPaintQuit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

QTabWidget* notebook(std::initializer_list<const char*> titles, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    for (const char* title : titles)
        tabs->addTab(new QWidget, QString::fromLatin1(title));
    return tabs;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvex"));
    window.setFixedSize(670, 520);
    auto* central = new QWidget(&window);
    auto* row = new QHBoxLayout(central);
    row->addWidget(
        notebook({"Messages", "TV Guide", "Curs", "Weather", "Settings", "About"}, central), 1);
    row->addWidget(notebook({"News", "FAQ"}, central), 1);
    window.setCentralWidget(central);
    window.statusBar()->showMessage(QStringLiteral("Standing by..."));
    window.installEventFilter(new FirstPaintQuit(&window));
    window.show();
    return QApplication::exec();
}
