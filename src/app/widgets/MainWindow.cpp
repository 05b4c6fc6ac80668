#include "app/widgets/MainWindow.h"

#include "app/CorvexCore.h"
#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/SystemTray.h"
#include "common/ProgramInfo.h"
#include "common/widgets/FocusWidgets.h"
#include "common/widgets/TabWidgets.h"
#include "compose/EditorFeature.h"
#include "compose/widgets/EditorWidgets.h"
#include "contacts/ContactsFeature.h"
#include "contacts/widgets/ContactsWidgets.h"
#include "delivery/widgets/DeliveryLogWidgets.h"
#include "delivery/widgets/MessagesPage.h"
#include "delivery/widgets/PortListWidget.h"
#include "online/NewsPanel.h"
#include "online/OnlineFeature.h"
#include "online/widgets/OnlineWidgets.h"
#include "rates/widgets/RatesWidgets.h"
#include "scheduler/widgets/SchedulerWidgets.h"
#include "settings/widgets/SettingsPage.h"
#include "transfer/widgets/TransferWidgets.h"
#include "tvguide/widgets/TvGuideWidgets.h"
#include "weather/widgets/WeatherWidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The program's icon in every size the build put into the resources (corvex-<size>.png).
// Each size is read when it is first asked for: a start that shows none of them (a tray
// left hidden, a platform without window icons) reads none.
class ProgramIconEngine : public QIconEngine {
public:
    explicit ProgramIconEngine(QMap<int, QString> files)
        : files(std::move(files)) {}

    QIconEngine* clone() const override { return new ProgramIconEngine(files); }
    QString key() const override { return QStringLiteral("CorvexProgramIcon"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : files.keys())
            sizes.append(QSize(side, side));
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = fittingSide(size);
        return side >= std::max(size.width(), size.height()) ? size.boundedTo({side, side})
                                                             : QSize(side, side);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image;
        const QString file = files.value(fittingSide(size));
        if (!QPixmapCache::find(file, &image) && image.load(file))
            QPixmapCache::insert(file, image);
        if (image.isNull()) return image;
        const QSize wanted = actualSize(size, mode, state);
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || mode == QIcon::Active) return image;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, image, &option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        const QPixmap image = pixmap(rect.size() * ratio, mode, state);
        QRect target(QPoint(), image.size() / ratio);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, image);
    }

private:
    // The smallest size at least as large as asked for, or else the largest there is.
    int fittingSide(const QSize& size) const {
        const auto fitting = files.lowerBound(std::max(size.width(), size.height()));
        return fitting != files.cend() ? fitting.key() : files.isEmpty() ? 0 : files.lastKey();
    }

    QMap<int, QString> files;
};

QIcon programIcon() {
    QMap<int, QString> files;
    for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        bool sized = false;
        const int side = file.completeBaseName().section(u'-', -1).toInt(&sized);
        if (sized && file.suffix() == QLatin1String("png")) files.insert(side, file.filePath());
    }
    return files.isEmpty() ? QIcon() : QIcon(new ProgramIconEngine(std::move(files)));
}

// The tabs that later features fill; each starts as an empty page with its name.
struct TabDef {
    const char* objectName;
    const char* title;
};

constexpr TabDef leftTabsBeforeSettings[] = {
    {"TabSheet10", "TV Guide"}, {"TabSheet5", "Curs"}, {"TabSheet2", "Weather"}};
constexpr TabDef rightTabs[] = {{"TabSheet17", "News"}, {"TabSheet18", "FAQ"}};

// Where the window goes for a stored or imported position, which may lie off every screen
// there is now. A window whose top left corner (where it is taken to be moved) lies on a
// screen stays where the user put it, even hanging over an edge; otherwise it goes to the
// nearest place where it lies whole on a screen's available area (top left first).
QPoint onScreen(const QRect& wanted) {
    const QRect corner(wanted.topLeft(), QSize(qMin(wanted.width(), 120), 30));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(corner)) return wanted.topLeft();
    const QScreen* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QPoint centre = wanted.center();
        const qint64 dx = qMax(0, qMax(area.left() - centre.x(), centre.x() - area.right()));
        const qint64 dy = qMax(0, qMax(area.top() - centre.y(), centre.y() - area.bottom()));
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    if (!nearest) return wanted.topLeft();
    const QRect area = nearest->availableGeometry();
    return {qMax(area.left(), qMin(wanted.left(), area.right() + 1 - wanted.width())),
            qMax(area.top(), qMin(wanted.top(), area.bottom() + 1 - wanted.height()))};
}

QFrame* operatorBar(const char* objectName, QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setFixedHeight(9);
    bar->setAutoFillBackground(true);
    return bar;
}

} // namespace

MainWindow::MainWindow(CorvexCore& core, QWidget* parent)
    : PageHost(parent)
    , core(core) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(ProgramInfo::caption);
    // Set on the application, so that the tray icon made next and every dialog show it too.
    QApplication::setWindowIcon(programIcon());
    setFixedSize(wideWidth, windowHeight);
    trayIcon = new SystemTray(this);
    trayIcon->setHint(ProgramInfo::trayHint);
    languageSwitch = new LanguageSwitch(*this, core.options);
    buildNotebooks();
    buildHiddenControls();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    connectCore();
    // Each feature's widgets, in the order their parts are built and take the Tab order.
    DeliveryLogWidgets::attach(*this, {core.deliveryLog.get(), core.options});
    EditorWidgets::attach(*this,
                          {core.editor.get(), core.form, core.options, core.contacts->autoText()});
    ContactsWidgets::attach(*this, {core.contacts.get(), core.accounts, core.form, core.options});
    SchedulerWidgets::attach(*this, {core.scheduler.get(), core.contacts.get(), core.options});
    TvGuideWidgets::attach(*this, {core.tvGuide.get(), core.options});
    RatesWidgets::attach(*this, {core.rates.get()});
    TransferWidgets::attach(*this, {core.transfer.get(), core.options});
    WeatherWidgets::attach(*this, {core.weather.get(), core.options});
    OnlineWidgets::attach(*this, {core.online.get(), core.options});
    LanguageWidgets::attach(*this, {core.options});
    FocusWidgets::followReadingOrder(*centralWidget());
    // A page other than the messages, shown before the first paint (the stored page), is
    // built then.
    connect(left, &QTabWidget::currentChanged, this, [this] {
        if (left->currentWidget() != messages) buildRemainingParts();
    });
    qApp->installEventFilter(this);
    core.shell->setWindow(this);
    core.shell->FormCreate();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    core.shell->setWindow(nullptr);
}

void MainWindow::buildNotebooks() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    topBar = operatorBar("Splitter3", central);
    bottomBar = operatorBar("Splitter2", central);
    left = new QTabWidget(central);
    left->setObjectName(QStringLiteral("PageControl1"));
    right = new QTabWidget(central);
    right->setObjectName(QStringLiteral("PageControl4"));
    // Every tab shows its whole caption: a notebook asks for the room its tabs need rather
    // than scrolling or shortening them.
    for (QTabWidget* notebook : {left, right}) {
        notebook->setUsesScrollButtons(false);
        notebook->setElideMode(Qt::ElideNone);
    }

    messages = new MessagesPage(core.form, left);
    left->addTab(messages, QString());
    languageSwitch->add(LanguageSwitch::Area::Messages, MessagesPage::languageTexts());
    for (const TabDef& tab : leftTabsBeforeSettings)
        left->addTab(TabWidgets::placeholderPage(tab.objectName), QString::fromLatin1(tab.title));
    settings = new SettingsPage(core.options, SettingsPage::OptionPages::Later, left);
    left->addTab(settings, QString());
    buildLater([this] {
        settings->buildOptionPages();
        // The device target's drop-down lists the devices of the roads.
        PortListWidget::attach(settings->findChild<QLineEdit*>(QStringLiteral("Edit17")),
                               core.options);
    });
    languageSwitch->add(LanguageSwitch::Area::Settings, SettingsPage::languageTexts());
    auto* about = new QWidget(left);
    about->setObjectName(QStringLiteral("TabSheet3"));
    auto* aboutLayout = new QVBoxLayout(about);
    auto* program = new QGroupBox(about);
    program->setObjectName(QStringLiteral("GroupBox1"));
    auto* versionLine = new QLabel(ProgramInfo::versionLine, program);
    versionLine->setObjectName(QStringLiteral("Label6"));
    (new QVBoxLayout(program))->addWidget(versionLine);
    aboutLayout->addWidget(program);
    aboutPages = new QTabWidget(about);
    aboutPages->setObjectName(QStringLiteral("PageControl3"));
    aboutPages->setUsesScrollButtons(false);
    aboutPages->setElideMode(Qt::ElideNone);
    aboutLayout->addWidget(aboutPages, 1);
    left->addTab(about, QString());
    for (const TabDef& tab : rightTabs)
        right->addTab(TabWidgets::placeholderPage(tab.objectName), QString::fromLatin1(tab.title));

    auto* notebooks = new QHBoxLayout;
    notebooks->addWidget(left, 1);
    notebooks->addWidget(right, 1);
    layout->addWidget(topBar);
    layout->addLayout(notebooks, 1);
    layout->addWidget(bottomBar);
    setCentralWidget(central);
}

// The operator choice and the current accounts live in the window but are not shown.
void MainWindow::buildHiddenControls() {
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("HiddenControls"));
    hidden->hide();
    auto* myx = new QRadioButton(QStringLiteral("MyX"), hidden);
    myx->setObjectName(QStringLiteral("RadioButton1"));
    auto* zapp = new QRadioButton(QStringLiteral("Zapp"), hidden);
    zapp->setObjectName(QStringLiteral("RadioButton2"));
    for (const char* name : {"Edit1", "Edit2", "Edit5", "Edit6"})
        (new QLineEdit(hidden))->setObjectName(QString::fromLatin1(name));
    const auto showOperator = [myx, zapp](Operator choice) {
        myx->setChecked(choice == Operator::MyX);
        zapp->setChecked(choice == Operator::Zapp);
    };
    showOperator(core.form.selectedOperator());
    connect(&core.form, &MessageForm::operatorChanged, this, showOperator);
    connect(myx, &QRadioButton::clicked, this,
            [this] { core.shell->selectOperator(static_cast<int>(Operator::MyX)); });
    connect(zapp, &QRadioButton::clicked, this,
            [this] { core.shell->selectOperator(static_cast<int>(Operator::Zapp)); });
}

void MainWindow::connectCore() {
    connect(&core.status, &StatusLine::changed, statusBar(),
            [this](const QString& text) { statusBar()->showMessage(text); });
    auto* progress = new QProgressBar(statusBar());
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    progress->setMaximumWidth(160);
    progress->hide();
    statusBar()->addPermanentWidget(progress);
    connect(&core.status, &StatusLine::progressChanged, progress,
            [progress](qint64 done, qint64 total) {
                // QProgressBar counts in int: scale byte counts of large downloads down.
                const int shift = total > INT_MAX ? 10 : 0;
                progress->setVisible(total > 0);
                progress->setRange(0, int(qMax<qint64>(total, 0) >> shift));
                progress->setValue(int(qBound<qint64>(0, done, qMax<qint64>(total, 0)) >> shift));
            });
    const auto colourBars = [this](const QString& colour) {
        for (QFrame* bar : {topBar, bottomBar}) {
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, QColor::fromString(colour));
            bar->setPalette(palette);
        }
    };
    colourBars(core.shell->operatorBarColour());
    connect(core.shell.get(), &ProgramShell::operatorBarColourChanged, this, colourBars);
    connect(messages, &MessagesPage::sendPressed, this, [this] { core.funnel->Button1Click(); });
    connect(messages, &MessagesPage::stopPressed, this, [this] { core.funnel->Button12Click(); });
    connect(messages, &MessagesPage::exitPressed, this, [this] { core.shell->Button2Click(); });
    connect(trayIcon, &SystemTray::restoreRequested, this, &MainWindow::restoreFromTray);
    connect(trayIcon, &SystemTray::exitRequested, this, [this] { core.shell->Button2Click(); });
}

void MainWindow::addDialog(const QString& objectName, std::function<QDialog*()> make) {
    lazyDialogs.push_back({objectName, std::move(make), {}});
}

QDialog* MainWindow::dialog(const QString& objectName, bool* made) {
    if (made) *made = false;
    for (LazyDialog& entry : lazyDialogs) {
        if (entry.objectName != objectName) continue;
        if (!entry.made) {
            entry.made = entry.make();
            Q_ASSERT(entry.made && entry.made->objectName() == objectName);
            if (made) *made = true;
        }
        return entry.made;
    }
    return nullptr;
}

void MainWindow::buildLater(std::function<void()> build) {
    if (partsBuilt)
        build();
    else
        remainingParts.push_back(std::move(build));
}

void MainWindow::buildRemainingParts() {
    if (partsBuilt) return;
    partsBuilt = true;
    for (const std::function<void()>& build : std::exchange(remainingParts, {}))
        build();
    // The About notebook opens on its first page with a tab (the export page has none).
    for (int page = 0; page < aboutPages->count(); ++page)
        if (aboutPages->isTabVisible(page)) {
            aboutPages->setCurrentIndex(page);
            break;
        }
    FocusWidgets::letTabLeaveTextBoxes(*centralWidget());
    languageSwitch->applyAtStart();
    languageSwitch->UpdateHints();
}

void MainWindow::hideTabWithOption(const char* pageName, OptionKey optionKey) {
    const auto hide = [this, name = QString::fromLatin1(pageName)](bool hidden) {
        left->setTabVisible(left->indexOf(left->findChild<QWidget*>(name)), !hidden);
        update();
    };
    hide(core.options.flag(optionKey));
    connect(&core.options, &Options::changed, this,
            [hide, optionKey](const QString& changed, const QVariant& value) {
                if (changed == optionKey.name()) hide(value.toBool());
            });
}

QList<QDialog*> MainWindow::dialogs() {
    QList<QDialog*> all;
    for (std::size_t index = 0; index < lazyDialogs.size(); ++index)
        all.append(dialog(lazyDialogs[index].objectName));
    return all;
}

void MainWindow::refreshSizes() const {
    // Layouts learn their controls' new sizes through posted requests: those come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A layout keeps the sizes its pages and notebooks had when it last asked, and is not told
    // of changes on pages that are hidden or not yet shown: each is asked again, inner
    // notebooks first.
    const QList<QTabWidget*> notebooks = centralWidget()->findChildren<QTabWidget*>();
    for (auto notebook = notebooks.crbegin(); notebook != notebooks.crend(); ++notebook) {
        for (int page = 0; page < (*notebook)->count(); ++page)
            (*notebook)->widget(page)->updateGeometry();
        (*notebook)->updateGeometry();
    }
}

int MainWindow::foldedWidth() const {
    refreshSizes();
    const QLayout* outer = centralWidget()->layout();
    int needed = outer->contentsMargins().left() + outer->contentsMargins().right();
    for (int i = 0; i < outer->count(); ++i) {
        const auto* row = qobject_cast<const QBoxLayout*>(outer->itemAt(i)->layout());
        if (!row || row->indexOf(left) < 0) continue;
        int shown = 0;
        for (int item = 0; item < row->count(); ++item) {
            const QWidget* control = row->itemAt(item)->widget();
            if (control == right || (control && control->isHidden())) continue;
            needed += row->itemAt(item)->minimumSize().width();
            ++shown;
        }
        needed += std::max(shown - 1, 0) * row->spacing();
    }
    return std::max({narrowWidth, needed, statusBar()->minimumSizeHint().width()});
}

int MainWindow::fittedHeight() const {
    refreshSizes();
    return std::max(windowHeight, minimumSizeHint().height());
}

void MainWindow::applyWindowState() {
    // The width comes from the news panel's start-up, which runs first.
    core.online->news().startUp();
    if (core.options.flag("checkbox10")) {
        const QPoint stored(core.options.number("left"), core.options.number("top"));
        move(onScreen(QRect(stored, frameGeometry().size())));
    } else if (const QScreen* screen = this->screen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
    left->setCurrentIndex(core.options.number("pagecontrol1"));
}

void MainWindow::storeWindowState() {
    core.options.setValue("top", y());
    core.options.setValue("left", x());
    core.options.setValue("shownews", width() == wideWidth);
    core.options.setValue("pagecontrol1", left->currentIndex());
}

void MainWindow::hideToTray() {
    trayIcon->setVisible(true);
    // Without a tray there is no icon to bring the window back: it is only minimised.
    if (!trayIcon->isAvailable()) {
        if (!isMinimized()) showMinimized();
        return;
    }
    hide();
}

void MainWindow::restoreFromTray() {
    trayIcon->setVisible(false);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::setTrayIconVisible(bool visible) {
    trayIcon->setVisible(visible);
}

bool MainWindow::requestClose() {
    return close();
}

void MainWindow::applyHints() {
    languageSwitch->UpdateHints();
}

void MainWindow::applyLanguage() {
    languageSwitch->applyAtStart();
}

// The focus stays where it is, so that typing never lands in a message the user cannot see.
void MainWindow::selectWholeMessage() {
    messages->messageBox()->selectAll();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    core.shell->FormShow();
    // The first paint follows the first show; where nothing is painted (offscreen) it
    // still runs, once.
    if (core.shell->FirstPaintPending())
        QMetaObject::invokeMethod(this, &MainWindow::firstPaint, Qt::QueuedConnection);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (core.shell->FirstPaintPending())
        QMetaObject::invokeMethod(this, &MainWindow::firstPaint, Qt::QueuedConnection);
}

// Runs outside the paint event, since the command line may ask questions.
void MainWindow::firstPaint() {
    if (!core.shell->FirstPaintPending()) return;
    // Queued first, so that the pages are whole before the steps the start defers.
    QMetaObject::invokeMethod(this, &MainWindow::buildRemainingParts, Qt::QueuedConnection);
    core.shell->FormPaint();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closingForGood || core.shell->FormClose()) {
        closingForGood = true;
        trayIcon->setVisible(false);
        event->accept();
        return;
    }
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) core.shell->minimized();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        core.shell->escapePressed();
        return true;
    }
    // Outside the message box, a field that selects its own text keeps its Ctrl+A.
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A &&
        widget != messages->messageBox() && FocusWidgets::selectsAllItself(widget))
        return false;
    if (key->modifiers() == Qt::ControlModifier &&
        (key->key() == Qt::Key_A || key->key() == Qt::Key_O)) {
        core.shell->ctrlKeyPressed(key->key());
        return true;
    }
    return false;
}
