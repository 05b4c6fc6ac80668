#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class WeatherForecaster;

// The Weather tab: the town list `ComboBox3`, the day list `ComboBox4`, Go (`Button46`) and
// the read-only forecast box `Memo10`. It shows the logic's state and hands it every choice.
class WeatherPage : public QWidget {
    Q_OBJECT
public:
    explicit WeatherPage(WeatherForecaster& forecaster, QWidget* parent = nullptr);

    // The tab's captions in the two languages.
    static std::span<const ControlText> languageTexts();
    // The day list's entries in `language`; the chosen day stays chosen.
    void showDays(Language language);
    // Shows the town and day the logic holds.
    void showChoices();

    QComboBox* townList() const { return towns; }
    QComboBox* dayList() const { return days; }
    QPlainTextEdit* forecastBox() const { return box; }

private:
    void appendLines(const QStringList& lines);

    WeatherForecaster& forecaster;
    QComboBox* towns = nullptr;
    QComboBox* days = nullptr;
    QPlainTextEdit* box = nullptr;
};
