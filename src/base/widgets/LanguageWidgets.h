#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QObject>
#include <functional>
#include <vector>

class PageHost;
class Options;
class Options;
class QWidget;

// The language switch `RadioGroup1Click`: every feature registers the texts of its part of the
// main window here, and the switch applies them all, area by area in the window's order, when
// the user picks a language and once at the end of start-up. Dialogs are not touched: each
// applies its own texts whenever it is shown.
class LanguageSwitch : public QObject {
    Q_OBJECT
public:
    // The parts of the window, in the order the switch applies them.
    enum class Area {
        WeatherDays,
        Messages,
        Accounts,
        Settings,
        TvGuide,
        Curs,
        Weather,
        About,
        News
    };

    LanguageSwitch(QWidget& window, Options& options);

    void add(Area area, std::span<const ControlText> texts);
    // A text that depends on more than the language (a list, a caption that tells a state).
    void add(Area area, std::function<void(Language)> step);

    // Applies the stored language; a negative setting selects no language and changes nothing.
    void RadioGroup1Click();
    // At start: the stored language, or the designer's texts (English) when none is stored.
    void applyAtStart();
    void apply(Language language);
    // `UpdateHints`: hides the hints that "Enable Hints" as stored now turns off.
    void UpdateHints();

    // Every registered row, in the order they are applied.
    std::vector<ControlText> rows() const;

private:
    struct Entry {
        Area area;
        std::span<const ControlText> texts;
        std::function<void(Language)> step;
    };

    QWidget& window;
    Options& options;
    std::vector<Entry> entries;
};

namespace LanguageWidgets {
// What these widgets show and change.
struct Parts {
    Options& options;
};

// The About tab's program information and Language page, and the shortcuts dialog.
void attach(PageHost& window, const Parts& parts);

} // namespace LanguageWidgets
