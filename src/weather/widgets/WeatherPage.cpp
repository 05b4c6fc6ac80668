#include "weather/widgets/WeatherPage.h"

#include "common/widgets/ControlTextWidgets.h"
#include "weather/TownList.h"
#include "weather/WeatherForecaster.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr ControlText pageTexts[] = {
    {"TabSheet2", "Weather", "Vremea"},
    {"Label55", "Location", "Localitatea"},
    {"Label64", "Days", "Zile"},
    {"Memo10", "Forecast", "Prognoza", TextTarget::Name},
};

QLabel* captionLabel(const char* objectName, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setBuddy(buddy);
    return label;
}

} // namespace

WeatherPage::WeatherPage(WeatherForecaster& forecaster, QWidget* parent)
    : QWidget(parent)
    , forecaster(forecaster) {
    setObjectName(QStringLiteral("TabSheet2"));
    towns = new QComboBox(this);
    towns->setObjectName(QStringLiteral("ComboBox3"));
    towns->addItems(TownList::names());
    towns->setMaxVisibleItems(20);
    days = new QComboBox(this);
    days->setObjectName(QStringLiteral("ComboBox4"));
    auto* go = new QPushButton(QStringLiteral("Go"), this);
    go->setObjectName(QStringLiteral("Button46"));
    box = new QPlainTextEdit(this);
    box->setObjectName(QStringLiteral("Memo10"));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QGridLayout(this);
    layout->addWidget(captionLabel("Label55", towns, this), 0, 0);
    layout->addWidget(towns, 0, 1, 1, 2);
    layout->addWidget(captionLabel("Label64", days, this), 1, 0);
    layout->addWidget(days, 1, 1);
    layout->addWidget(go, 1, 2);
    layout->addWidget(box, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);

    connect(towns, &QComboBox::currentIndexChanged, &forecaster, &WeatherForecaster::selectTown);
    connect(days, &QComboBox::currentIndexChanged, &forecaster, &WeatherForecaster::selectDay);
    connect(go, &QPushButton::clicked, &forecaster, &WeatherForecaster::Button46Click);
    connect(&forecaster, &WeatherForecaster::boxCleared, box, &QPlainTextEdit::clear);
    connect(&forecaster, &WeatherForecaster::linesAppended, this, &WeatherPage::appendLines);
    appendLines(forecaster.boxLines());
}

std::span<const ControlText> WeatherPage::languageTexts() {
    return pageTexts;
}

void WeatherPage::showDays(Language language) {
    const QSignalBlocker quiet(days);
    days->clear();
    days->addItems(WeatherForecaster::dayEntries(language));
    days->setCurrentIndex(forecaster.dayIndex());
}

void WeatherPage::showChoices() {
    const QSignalBlocker quietTowns(towns);
    const QSignalBlocker quietDays(days);
    towns->setCurrentIndex(forecaster.townIndex());
    days->setCurrentIndex(forecaster.dayIndex());
}

void WeatherPage::appendLines(const QStringList& lines) {
    if (lines.isEmpty()) return;
    // A value may hold the page's own line breaks; the box breaks its lines there too.
    QString text = lines.join(u'\n');
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    box->appendPlainText(text);
}
