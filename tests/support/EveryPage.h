#pragma once

#include "common/TextPair.h"

#include <QList>
#include <QString>
#include <functional>

class MainWindow;
class Options;
class QWidget;

// Puts every page of the main window and every dialog it can open on screen, one at a time,
// in each interface language, so that a check can look at what the user sees there.
//
//     EveryPage::walk(*window, fixture->options(), [&](const EveryPage::View& view) {
//         for (QWidget* control : view.shownControls())
//             if (...) failures << view.place + ": " + control->objectName();
//     });
//     QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
//
// The pages are the tabs of every notebook of the window, nested ones included and tabs whose
// tab is hidden (the export page); the dialogs are the ones the window owns (shown without
// blocking, then hidden again) and the ones it makes when asked (the TV search). The window
// keeps its width: fold the news panel first to walk the narrow window. The language setting
// and the notebooks' pages are put back as they were when the walk ends.
namespace EveryPage {

struct View {
    QWidget* widget;   // the page or the dialog on screen
    QString place;     // where it is: "TabSheet6 > TabSheet8 (Romanian)", "TForm2 (English)"
    Language language; // the interface language of this visit
    bool dialog;

    // The controls under the view that are on screen now, the view itself excluded.
    QList<QWidget*> shownControls() const;
};

using Check = std::function<void(const View&)>;

// Visits the pages, then the dialogs, in each of `languages`; returns the places visited.
QStringList walk(MainWindow& window, Options& options, const Check& check,
                 const QList<Language>& languages = {Language::English, Language::Romanian});

} // namespace EveryPage
