/*
 * Drives the TV tab's view from the store. Changing the channel or day loads that day's listing
 * and reports the selection, while Now on TV and Search build other views from each active
 * channel's stored listing and turn their buttons into Back until pressed again. setView is where
 * the shown lines and the mode are set, and the Back flags decide the button texts. Copying rows,
 * a row's details number and the reminder dialog all work on the current view by row index.
 * Notices go through tabHooks when no channel is active or nothing is stored.
 */
#include "tvguide/TvGuide.h"

#include "common/Clock.h"
#include "tvguide/ListingViews.h"
#include "tvguide/TvStore.h"

namespace {

const TextPair backText{QStringLiteral("Back"), QStringLiteral("Inapoi")};
const TextPair nowText{QStringLiteral("Now on TV"), QStringLiteral("Acum la TV")};
const TextPair searchText{QStringLiteral("Search"), QStringLiteral("Cauta")};

// The position after or before `position` among `count`, wrapping around at both ends.
int stepped(int position, int count, bool forward) {
    if (count <= 0) return -1;
    if (forward) return position + 1 >= count ? 0 : position + 1;
    return position <= 0 ? count - 1 : position - 1;
}

// Only http or https addresses with a host count, so a details address of any other kind is not
// opened.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

TvGuide::TvGuide(Services services, QObject* parent)
    : QObject(parent)
    , services(services) {}

TextPair TvGuide::nothingStoredNotice(const QString& day) {
    return {QStringLiteral("No TV listing is stored for %1. Download one with \"Update Channel\" "
                           "(the selected channel) or \"Update All Channels\".")
                .arg(day),
            QStringLiteral("Nu este salvat niciun program TV pentru %1. Descarcati-l cu "
                           "\"Actualizeaza canalul\" (canalul ales) sau \"Update All Channels\".")
                .arg(day)};
}

TextPair TvGuide::noActiveChannelNotice() {
    return {QStringLiteral("No TV channel is active. Choose your channels with \"Settings\", then "
                           "download their listings with \"Update All Channels\"."),
            QStringLiteral("Nu este activ niciun canal TV. Alegeti canalele cu \"Setari\", apoi "
                           "descarcati programul lor cu \"Update All Channels\".")};
}

// No active channel is reported before nothing stored; when some listing was found nothing is
// said. The day is named by its entry, empty when dayPosition is out of range.
void TvGuide::tellWhenNothingStored(int dayPosition, bool anyStored) {
    const TvStore& store = services.store;
    if (store.channels().active.isEmpty())
        tabHooks.showStatus(noActiveChannelNotice());
    else if (!anyStored)
        tabHooks.showStatus(nothingStoredNotice(store.days().entries().value(dayPosition)));
}

TextPair TvGuide::nowButtonText() const {
    return nowShowsBack ? backText : nowText;
}

TextPair TvGuide::searchButtonText() const {
    return searchShowsBack ? backText : searchText;
}

void TvGuide::RefreshZile() {
    services.store.days().RefreshZile(services.clock.now().date(), services.store.locale());
    Q_EMIT daysChanged();
}

void TvGuide::FillCombobox1() {
    TvStore& store = services.store;
    // Selects the last active channel, or -1 when none is active, then loads that listing.
    store.selectChannel(int(store.channels().active.size()) - 1);
    Q_EMIT channelsChanged();
    LoadXML();
}

void TvGuide::applyStoredChannel(int position) {
    // A remembered position outside the active channels is ignored.
    if (position < 0 || position >= services.store.channels().active.size()) return;
    ComboBox1Change(position);
}

void TvGuide::ComboBox1Change(int position) {
    services.store.selectChannel(position);
    loadOnChange();
}

void TvGuide::ComboBox2Change(int position) {
    services.store.days().select(position);
    loadOnChange();
}

void TvGuide::UpDown3Click(bool forward) {
    const DayList& days = services.store.days();
    ComboBox2Change(stepped(days.selected(), int(days.entries().size()), forward));
}

void TvGuide::UpDown4Click(bool forward) {
    const TvStore& store = services.store;
    ComboBox1Change(stepped(store.selectedChannel(), int(store.channels().active.size()), forward));
}

void TvGuide::Button41Click() {
    ComboBox2Change(DayList::todayPosition);
}

void TvGuide::loadOnChange() {
    // Loads first, so viewChanged comes before selectionChanged.
    LoadXML();
    Q_EMIT selectionChanged();
}

void TvGuide::LoadXML() {
    // Loading a listing ends Now on TV, so its button reads Now on TV again.
    nowShowsBack = false;
    setView(Mode::DayListing, services.store.LoadXML());
}

void TvGuide::leaveNowOnTv() {
    nowShowsBack = false;
    // Unlike LoadXML, this keeps the view's lines and only changes the mode and the button.
    viewMode = Mode::DayListing;
    Q_EMIT selectionChanged();
}

void TvGuide::showLines(const QStringList& lines) {
    setView(Mode::DayListing, lines);
}

void TvGuide::select(int dayPosition, int channelPosition) {
    services.store.days().select(dayPosition);
    services.store.selectChannel(channelPosition);
    Q_EMIT selectionChanged();
}

void TvGuide::setView(Mode mode, const QStringList& lines) {
    viewMode = mode;
    view = lines;
    Q_EMIT viewChanged();
}

void TvGuide::Button4Click() {
    // A second press acts as Back and reloads the selected day.
    if (nowShowsBack) {
        loadOnChange();
        return;
    }
    nowShowsBack = true;
    TvStore& store = services.store;
    // Always today's listings, whatever day is selected; at 20:45 the hour is 20, so shows that
    // started at 20 still count.
    const QString today = store.GetFileDate2();
    const int hour = services.clock.now().time().hour();
    QStringList shown;
    bool anyStored = false;
    for (const QString& channel : std::as_const(store.channels().active))
        if (const auto listing = store.listing(channel, today)) {
            anyStored = true;
            shown.append(ListingViews::nowOnTv(channel, listing->lines, hour));
        }
    setView(Mode::NowOnTv, shown);
    Q_EMIT selectionChanged();
    // Judged against today's position, since only today's files were read.
    tellWhenNothingStored(DayList::todayPosition, anyStored);
}

void TvGuide::Button28Click() {
    if (searchShowsBack) {
        searchShowsBack = false;
        loadOnChange();
        return;
    }
    // Set and reported before asking, so the button reads Back while the prompt is open; a
    // cancelled prompt sets it back.
    searchShowsBack = true;
    Q_EMIT selectionChanged();
    const std::optional<QString> text = tabHooks.askSearchText();
    if (!text) {
        searchShowsBack = false;
        Q_EMIT selectionChanged();
        return;
    }
    TVSearch(*text);
}

void TvGuide::TVSearch(const QString& text) {
    TvStore& store = services.store;
    // Unlike Now on TV, the search covers the selected day.
    const QString day = store.GetFileDate();
    QStringList shown;
    bool anyStored = false;
    for (const QString& channel : std::as_const(store.channels().active))
        if (const auto listing = store.listing(channel, day)) {
            anyStored = true;
            ListingViews::appendSearchResults(shown, channel, listing->lines, text);
        }
    setView(Mode::SearchResults, shown);
    tellWhenNothingStored(store.days().selected(), anyStored);
}

QStringList TvGuide::Button27Click() {
    TvStore& store = services.store;
    const QString day = store.GetFileDate();
    QStringList printed;
    for (const QString& channel : std::as_const(store.channels().active))
        if (const auto listing = store.listing(channel, day))
            ListingViews::appendPrintedChannel(printed, channel, listing->viewLines());
    // The tab goes back to the day listing after the printed lines are gathered.
    loadOnChange();
    return printed;
}

QString TvGuide::CopyCurrentSelection1Click(QList<int> rows) const {
    // Sorted, so the copy follows the view's order whatever order the selection gave; rows outside
    // the view are skipped and a repeated row is copied twice.
    std::sort(rows.begin(), rows.end());
    QStringList copied;
    for (int row : std::as_const(rows))
        if (row >= 0 && row < view.size()) copied.append(view[row]);
    return copied.join(QLatin1Char('\n'));
}

int TvGuide::PopupMenu3Popup(int currentRow) const {
    // -1 for a row outside the view.
    if (currentRow < 0 || currentRow >= view.size()) return -1;
    return ListingTable::detailsNumber(view[currentRow]);
}

bool TvGuide::Info1Click(int number) {
    // 0 and numbers at or above DetailsLinks::size are refused; the address must also parse in
    // strict mode and be a web address, and false also comes back when openUrl fails.
    if (number <= 0 || number >= DetailsLinks::size) return false;
    const QUrl address(services.store.details().at(number).address, QUrl::StrictMode);
    return isWebAddress(address) && tabHooks.openUrl(address);
}

void TvGuide::ListBox2DblClick(int row) {
    // Only the day listing view opens the dialog, which works on the open day's file; the line
    // goes in without its reminder mark.
    if (viewMode != Mode::DayListing || row < 0 || row >= view.size()) return;
    if (ListingViews::isShowLine(view[row]))
        tabHooks.openReminder(ListingViews::withoutReminderMark(view[row]));
}
