// Every caption shows whole: on each page of the main window (the export page included), in
// the import dialog and in the Curs grid, in English and Romanian, with the news panel open
// and folded. A caption is clipped when its text, measured in its control's font, is wider or
// taller than the place the control gives it; a notebook is clipped when its tab bar needs
// more room than it has (it would scroll or squeeze its tabs).
#include "BankRatePage.h"
#include "WindowFixture.h"
#include "delivery/widgets/MessagesPage.h"
#include "rates/ExchangeRates.h"
#include "rates/RatesFeature.h"

#include <QtTest>
#include <QtWidgets>

namespace {

constexpr int wrapFlags = Qt::TextWordWrap;

// Whether `text` drawn with `flags` fits into `area`; a wrapping control breaks it into lines.
bool fits(const QFontMetrics& metrics, const QRect& area, int flags, const QString& text,
          bool wraps) {
    const QSize needed = wraps ? metrics
                                     .boundingRect(QRect(0, 0, area.width(), QWIDGETSIZE_MAX),
                                                   flags | wrapFlags, text)
                                     .size()
                               : metrics.size(flags, text);
    return needed.width() <= area.width() && needed.height() <= area.height();
}

QString describe(const QWidget* control, const QString& text, const QRect& area) {
    return QStringLiteral("%1 %2 \"%3\" in %4x%5")
        .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName(), text)
        .arg(area.width())
        .arg(area.height());
}

// The text a label shows: markup and links read as their visible text.
QString shownText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

std::optional<QString> clippedLabel(const QLabel* label) {
    const QString text = shownText(label);
    if (text.isEmpty()) return {};
    const int margin = label->margin() + std::max(label->indent(), 0);
    const QRect area =
        label->contentsRect().adjusted(margin, label->margin(), -margin, -label->margin());
    // A label shows "&" as a shortcut mark only when it names a buddy.
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    if (fits(label->fontMetrics(), area, flags, text, label->wordWrap())) return {};
    return describe(label, text, area);
}

std::optional<QString> clippedButton(QAbstractButton* button) {
    if (button->text().isEmpty() || qobject_cast<QToolButton*>(button)) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement place = qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                     : qobject_cast<QRadioButton*>(button)
                                         ? QStyle::SE_RadioButtonContents
                                         : QStyle::SE_PushButtonContents;
    const QRect area = button->style()->subElementRect(place, &option, button);
    // A control that asks for a height for its width breaks its caption into lines.
    if (fits(button->fontMetrics(), area, Qt::TextShowMnemonic, button->text(),
             button->hasHeightForWidth()))
        return {};
    return describe(button, button->text(), area);
}

std::optional<QString> clippedGroupTitle(const QGroupBox* group) {
    if (group->title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    const int needed = group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width();
    if (label.width() >= needed && group->rect().contains(label)) return {};
    return describe(group, group->title(), label);
}

std::optional<QString> clippedTabs(const QTabBar* bar) {
    bool scrolls = false;
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
        scrolls = scrolls || arrow->isVisible();
    if (!scrolls && bar->sizeHint().width() <= bar->width()) return {};
    QStringList tabs;
    for (int tab = 0; tab < bar->count(); ++tab)
        if (bar->isTabVisible(tab)) tabs << bar->tabText(tab);
    return QStringLiteral("tabs \"%1\" need %2 px, have %3%4")
        .arg(tabs.join(QStringLiteral("\", \"")))
        .arg(bar->sizeHint().width())
        .arg(bar->width())
        .arg(scrolls ? QStringLiteral(" (scroll arrows)") : QString());
}

// A control that its parents cut: it lies partly outside one of them, short of a scrolled
// view, which shows the rest on scrolling.
std::optional<QString> cutByParents(const QWidget* control, const QWidget* root) {
    for (const QWidget* parent = control->parentWidget(); parent && control != root;
         parent = parent->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            if (view->viewport() == parent) return {};
        const QRect place(control->mapTo(parent, QPoint(0, 0)), control->size());
        if (!parent->rect().contains(place))
            return QStringLiteral("%1 %2 at %3,%4 %5x%6 lies outside %7 %8x%9")
                .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height())
                .arg(parent->objectName())
                .arg(parent->width())
                .arg(parent->height());
        if (parent == root) break;
    }
    return {};
}

// The captions under `root` that are shown now and do not show whole.
QStringList clippedCaptions(const QWidget* root) {
    QStringList clipped;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        std::optional<QString> problem = cutByParents(control, root);
        if (problem) {
            clipped << *problem;
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(control))
            problem = clippedLabel(label);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            problem = clippedButton(button);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            problem = clippedGroupTitle(group);
        else if (auto* bar = qobject_cast<QTabBar*>(control))
            problem = clippedTabs(bar);
        if (problem) clipped << *problem;
    }
    return clipped;
}

// Lets the layouts that a page change asked for run.
void settle() {
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

QString pageName(const QTabWidget* notebook, int tab) {
    return notebook->tabText(tab).isEmpty() ? notebook->widget(tab)->objectName()
                                            : notebook->tabText(tab);
}

} // namespace

class CaptionWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void everyPageShowsItsCaptionsWhole_data();
    void everyPageShowsItsCaptionsWhole();
    void recipientBoxShowsAWholeNumber_data();
    void recipientBoxShowsAWholeNumber();
    void importDialogShowsItsCaptionsWhole_data();
    void importDialogShowsItsCaptionsWhole();
    void cursGridColumnsShowTheirCellsWhole_data();
    void cursGridColumnsShowTheirCellsWhole();

private:
    void start(int language, bool newsShown);
    void addRows() const;
    // Each page of `notebook` in turn, and the pages of the notebooks inside it.
    QStringList visitPages(QTabWidget* notebook, const QString& path);
};

// The measures hold for the platform's font and style, named here so that a desktop's own
// choice cannot change them: DejaVu Sans (installed with the build's packages) and Fusion.
void CaptionWidgetsTest::initTestCase() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QVERIFY(QFontInfo(QApplication::font()).family() == QStringLiteral("DejaVu Sans"));
}

void CaptionWidgetsTest::cleanup() {
    closeWindow();
}

void CaptionWidgetsTest::start(int language, bool newsShown) {
    QVERIFY(openWindow({{"getnews", false}, {"shownews", newsShown}, {"radiogroup1", language}}));
    QCOMPARE(window->rightNotebook()->isVisible(), newsShown);
    settle();
}

void CaptionWidgetsTest::addRows() const {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("newsShown");
    QTest::newRow("English, news open") << 0 << true;
    QTest::newRow("English, news folded") << 0 << false;
    QTest::newRow("Romanian, news open") << 1 << true;
    QTest::newRow("Romanian, news folded") << 1 << false;
}

QStringList CaptionWidgetsTest::visitPages(QTabWidget* notebook, const QString& path) {
    QStringList clipped;
    for (int tab = 0; tab < notebook->count(); ++tab) {
        if (!notebook->isTabVisible(tab)) continue;
        notebook->setCurrentIndex(tab);
        settle();
        const QString here = path + QStringLiteral(" > ") + pageName(notebook, tab);
        for (const QString& problem : clippedCaptions(window.get()))
            clipped << here + QStringLiteral(": ") + problem;
        for (QTabWidget* inner : notebook->widget(tab)->findChildren<QTabWidget*>())
            clipped << visitPages(inner, here);
    }
    return clipped;
}

void CaptionWidgetsTest::everyPageShowsItsCaptionsWhole_data() {
    addRows();
}

void CaptionWidgetsTest::everyPageShowsItsCaptionsWhole() {
    QFETCH(int, language);
    QFETCH(bool, newsShown);
    start(language, newsShown);
    // The export page's tab shows once it is asked for.
    window->findChild<QPushButton*>(QStringLiteral("ButtonExportSettings"))->click();
    QStringList clipped = visitPages(window->leftNotebook(), QStringLiteral("left"));
    if (newsShown) clipped << visitPages(window->rightNotebook(), QStringLiteral("right"));
    clipped.removeDuplicates();
    if (!clipped.isEmpty()) qWarning().noquote() << clipped.join(u'\n');
    QVERIFY(clipped.isEmpty());
}

void CaptionWidgetsTest::recipientBoxShowsAWholeNumber_data() {
    addRows();
}

// A ten-digit number typed with hyphens between its groups shows whole in the Phone No box.
void CaptionWidgetsTest::recipientBoxShowsAWholeNumber() {
    QFETCH(int, language);
    QFETCH(bool, newsShown);
    start(language, newsShown);
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("edit3"));
    QVERIFY(box && box->isVisible());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect area = box->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                           .marginsRemoved(box->textMargins());
    const QString number = QStringLiteral("0722-123-456");
    // QLineEdit keeps two pixels free on either side of its text.
    QVERIFY2(box->fontMetrics().horizontalAdvance(number) + 4 <= area.width(),
             qPrintable(QString::number(area.width())));
}

void CaptionWidgetsTest::importDialogShowsItsCaptionsWhole_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Romanian") << 1;
}

// With the plain-http warning shown too.
void CaptionWidgetsTest::importDialogShowsItsCaptionsWhole() {
    QFETCH(int, language);
    start(language, false);
    QTest::keyClick(window->messagesPage(), Qt::Key_O, Qt::ControlModifier);
    auto* dialog = window->dialog(QStringLiteral("TForm28"));
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")),
                     QStringLiteral("http://example.org/corvex.htm"));
    settle();
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("LabelPlainHttp"))->isVisible());
    const QStringList clipped = clippedCaptions(dialog);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    dialog->reject();
}

void CaptionWidgetsTest::cursGridColumnsShowTheirCellsWhole_data() {
    addRows();
}

// Each column of the rate grid is as wide as its widest cell and its title.
void CaptionWidgetsTest::cursGridColumnsShowTheirCellsWhole() {
    QFETCH(int, language);
    QFETCH(bool, newsShown);
    start(language, newsShown);
    fixture->core->rates->rates().applyPage(BankRatePage::lines(BankRatePage::allCurrencies()));
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    window->leftNotebook()->setCurrentWidget(grid->parentWidget());
    settle();
    QVERIFY(grid->rowCount() > 0 && grid->isVisible());
    // The item's text keeps the focus frame's margin and one pixel free on either side.
    const int textMargin =
        grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int gridLine = grid->showGrid() ? 1 : 0;
    QStringList clipped;
    for (int column = 0; column < grid->columnCount(); ++column) {
        int widest = grid->horizontalHeader()->isVisible()
                         ? grid->horizontalHeader()->sectionSizeHint(column)
                         : 0;
        QString widestText = grid->horizontalHeaderItem(column)->text();
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString text = grid->item(row, column)->text();
            const int needed =
                grid->fontMetrics().horizontalAdvance(text) + 2 * textMargin + gridLine;
            if (needed > widest) {
                widest = needed;
                widestText = text;
            }
        }
        if (grid->columnWidth(column) < widest)
            clipped << QStringLiteral("column %1: \"%2\" needs %3 px, has %4")
                           .arg(column)
                           .arg(widestText)
                           .arg(widest)
                           .arg(grid->columnWidth(column));
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

QTEST_MAIN(CaptionWidgetsTest)
#include "tst_captionwidgets.moc"
