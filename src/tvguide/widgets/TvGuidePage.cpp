/*
 * Lays out the TV Guide tab and keeps it in step with TvGuide and TvStore. Each of the guide's
 * four change signals refreshes the matching control. Each refresh ends in showSelection, so the
 * day and channel combos and the two state-telling buttons always match the store and guide
 * afterwards. User actions go straight to the guide's handlers, passing rows or arrow directions.
 * Combo boxes are refilled and reselected under signal blockers, so listeners of their change
 * signals hear nothing from a refresh.
 */
#include "tvguide/widgets/TvGuidePage.h"

#include "common/widgets/ControlTextWidgets.h"
#include "common/widgets/ListWidgets.h"
#include "contacts/widgets/UpDownWidget.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvStore.h"
#include "tvguide/widgets/TvPrintPage.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Buttons whose captions do not change while the tab is used.
// Now on TV, Search and Update All Channels tell their state: the guide and the download
// give their texts.
constexpr ControlText pageTexts[] = {
    {"TabSheet10", "TV Guide", "Ghid TV"},
    {"Button19", "Update Channel", "Actualizeaza canalul"},
    {"Button21", "Settings", "Setari"},
    {"Button41", "Today", "Azi"},
    {"Button42", "Update", "Sinc."},
    {"CopyCurrentSelection1", "Copy to Clipboard", "Copiaza in Clipboard"},
    {"ComboBox2", "Day", "Ziua", TextTarget::Name},
    {"ComboBox1", "Channel", "Canalul", TextTarget::Name},
    {"ListBox2", "TV listing", "Programul TV", TextTarget::Name},
};
// The controls setBrowsingEnabled switches. Names not listed, such as Button20, Button28 and
// Button41, stay enabled during a run.
constexpr const char* browsingControls[] = {"ComboBox2", "ComboBox1", "Button21",
                                            "Button19",  "Button4",   "Button27"};

} // namespace

TvGuidePage::TvGuidePage(TvGuide& guide, TvStore& store, QWidget* parent)
    : QWidget(parent)
    , guide(guide)
    , store(store)
    , choosePrinter([this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }) {
    // Carries the name of the tab page it replaces, so lookups of TabSheet10 and its caption entry
    // find this page.
    setObjectName(QStringLiteral("TabSheet10"));
    buildControls();
    connect(&guide, &TvGuide::daysChanged, this, &TvGuidePage::showDays);
    connect(&guide, &TvGuide::channelsChanged, this, &TvGuidePage::showChannels);
    connect(&guide, &TvGuide::selectionChanged, this, &TvGuidePage::showSelection);
    connect(&guide, &TvGuide::viewChanged, this, &TvGuidePage::showView);
    // The first fill. Each of the three calls ends in showSelection, so the combos get their
    // indexes even before any change signal.
    showDays();
    showChannels();
    showView();
}

void TvGuidePage::buildControls() {
    const auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    days = new QComboBox(this);
    days->setObjectName(QStringLiteral("ComboBox2"));
    // Lets the whole day list open without scrolling.
    days->setMaxVisibleItems(DayList::dayCount);
    channels = new QComboBox(this);
    channels->setObjectName(QStringLiteral("ComboBox1"));
    auto* dayArrows = new UpDownWidget(QStringLiteral("UpDown3"), this);
    auto* channelArrows = new UpDownWidget(QStringLiteral("UpDown4"), this);

    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(days, 1);
    dayRow->addWidget(dayArrows);
    dayRow->addWidget(makeButton("Button41"));
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(channels, 1);
    channelRow->addWidget(channelArrows);
    channelRow->addWidget(makeButton("Button21"));

    view = new QListWidget(this);
    view->setObjectName(QStringLiteral("ListBox2"));
    // Extended selection lets Copy to Clipboard take several rows at once.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu3"));
    // Starts without text; the CopyCurrentSelection1 entry of pageTexts gives it a caption through
    // the language switch.
    copyAction = popup->addAction(QString());
    copyAction->setObjectName(QStringLiteral("CopyCurrentSelection1"));
    infoAction = popup->addAction(QStringLiteral("Info"));
    infoAction->setObjectName(QStringLiteral("Info1"));
    // Hidden until openPopup learns that the current row has an info number.
    infoAction->setVisible(false);

    auto* viewButtons = new QHBoxLayout;
    for (const char* name : {"Button4", "Button28", "Button27"})
        viewButtons->addWidget(makeButton(name));
    // A fixed English caption; Button27 has no entry in pageTexts.
    button("Button27")->setText(QStringLiteral("Print"));
    auto* downloadButtons = new QHBoxLayout;
    for (const char* name : {"Button19", "Button42", "Button20"})
        downloadButtons->addWidget(makeButton(name));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dayRow);
    layout->addLayout(channelRow);
    layout->addWidget(view, 1);
    layout->addLayout(viewButtons);
    layout->addLayout(downloadButtons);

    // activated fires only on a user's choice and passes the chosen index to the guide.
    connect(days, &QComboBox::activated, &guide, &TvGuide::ComboBox2Change);
    connect(channels, &QComboBox::activated, &guide, &TvGuide::ComboBox1Change);
    // The guide gets true for the up arrow and false for the down arrow.
    connect(dayArrows, &UpDownWidget::clicked, &guide,
            [this](Arrow arrow) { guide.UpDown3Click(arrow == Arrow::Up); });
    connect(channelArrows, &UpDownWidget::clicked, &guide,
            [this](Arrow arrow) { guide.UpDown4Click(arrow == Arrow::Up); });
    connect(button("Button41"), &QPushButton::clicked, &guide, &TvGuide::Button41Click);
    connect(button("Button4"), &QPushButton::clicked, &guide, &TvGuide::Button4Click);
    connect(button("Button28"), &QPushButton::clicked, &guide, &TvGuide::Button28Click);
    connect(button("Button27"), &QPushButton::clicked, this, &TvGuidePage::print);
    connect(view, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { guide.ListBox2DblClick(view->row(item)); });
    connect(view, &QWidget::customContextMenuRequested, this, &TvGuidePage::openPopup);
    connect(copyAction, &QAction::triggered, this, [this] {
        // The guide builds the text from the selected rows; the page only puts it on the
        // clipboard.
        QGuiApplication::clipboard()->setText(
            guide.CopyCurrentSelection1Click(ListWidgets::selectedRows(view)));
    });
    // Uses the number stored by the last openPopup.
    connect(infoAction, &QAction::triggered, this, [this] { guide.Info1Click(infoNumber); });
}

QPushButton* TvGuidePage::button(const char* objectName) const {
    // Null for a name buildControls never created.
    return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

void TvGuidePage::setPrinterChooser(std::function<bool(QPrinter&)> chooser) {
    choosePrinter = std::move(chooser);
}

void TvGuidePage::setBrowsingEnabled(bool enabled) {
    // A name with no matching child is skipped.
    for (const char* name : browsingControls)
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->setEnabled(enabled);
}

std::span<const ControlText> TvGuidePage::languageTexts() {
    return pageTexts;
}

void TvGuidePage::setLanguage(Language newLanguage) {
    language = newLanguage;
    // Only the state-telling captions depend on this language; the fixed ones come through
    // languageTexts.
    showSelection();
}

void TvGuidePage::showDays() {
    // The blocker keeps clear and addItems from emitting index changes while the list is rebuilt.
    const QSignalBlocker blocker(days);
    days->clear();
    days->addItems(store.days().entries());
    showSelection();
}

void TvGuidePage::showChannels() {
    const QSignalBlocker blocker(channels);
    channels->clear();
    channels->addItems(store.channels().active);
    // The whole channel list opens without scrolling. The limit is at least one, even when no
    // channel is active.
    channels->setMaxVisibleItems(std::max(1, channels->count()));
    showSelection();
}

void TvGuidePage::showSelection() {
    {
        const QSignalBlocker dayBlocker(days);
        const QSignalBlocker channelBlocker(channels);
        // The braces end both blockers before the button captions are set.
        days->setCurrentIndex(store.days().selected());
        channels->setCurrentIndex(store.selectedChannel());
    }
    // Captions come from the guide's current state, in the page's language.
    button("Button4")->setText(guide.nowButtonText().in(language));
    button("Button28")->setText(guide.searchButtonText().in(language));
}

void TvGuidePage::showView() {
    // Clearing drops the current row and selection; a new listing starts unselected.
    view->clear();
    view->addItems(guide.lines());
    showSelection();
}

void TvGuidePage::openPopup(const QPoint& position) {
    // With an empty view the guide is not asked, and Info keeps its visibility from the previous
    // popup.
    if (view->count() > 0) {
        // A negative answer means the current row has no info, and Info stays hidden.
        infoNumber = guide.PopupMenu3Popup(view->currentRow());
        infoAction->setVisible(infoNumber >= 0);
    }
    // The request gives viewport coordinates, so the viewport maps them to the screen.
    popup->popup(view->viewport()->mapToGlobal(position));
}

void TvGuidePage::print() {
    // The guide is asked for the lines before the printer is chosen, so Button27Click runs even
    // when printing is cancelled.
    const QStringList lines = guide.Button27Click();
    QPrinter printer;
    if (!choosePrinter(printer)) return;
    TvPrintPage::print(printer, lines);
}
