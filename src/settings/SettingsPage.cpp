/*
 * Builds the Settings tab: a Schedule group holding the checkbox11 control, above a tab widget
 * whose pages follow pageDefs in order. Every page except Network gets one control per
 * settings-table row with the same place, in table order, then a stretch. The Network page is laid
 * out by hand as a form holding the device target, its two note labels, the proxy fields and the
 * basic-authentication switch. Every control comes from OptionWidgets::create and is bound to the
 * same Options.
 */
#include "settings/SettingsPage.h"

#include "settings/OptionWidgets.h"
#include "settings/PortListWidget.h"
#include "settings/SettingsTable.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One notebook page: the place whose settings it gathers, its objectName and its tab title.
struct PageDef {
    SettingPlace place;
    const char* objectName;
    const char* title;
};

// Tabs appear in this array's order; Hidden and Elsewhere rows match no entry, so they get no
// control on this tab.
constexpr PageDef pageDefs[] = {
    {SettingPlace::Visual, "TabSheet4", "Visual"},
    {SettingPlace::Visual2, "TabSheet11", "Visual 2"},
    {SettingPlace::Automation, "TabSheet7", "Automation"},
    {SettingPlace::Network, "TabSheet8", "Network"},
    {SettingPlace::General, "TabSheet9", "General"},
};

// A null objectName leaves the label without a name.
QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    if (objectName) result->setObjectName(QString::fromLatin1(objectName));
    return result;
}

} // namespace

SettingsPage::SettingsPage(Options& options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet6"));
    auto* layout = new QVBoxLayout(this);

    schedule = new QGroupBox(QStringLiteral("Schedule"), this);
    schedule->setObjectName(QStringLiteral("GroupBox7"));
    auto* scheduleLayout = new QVBoxLayout(schedule);
    scheduleLayout->addWidget(
        OptionWidgets::create(*findSetting(QStringLiteral("checkbox11")), options, schedule));
    layout->addWidget(schedule);

    // notebook must be set before the loop, because makeNetworkPage uses it as the parent of its
    // page.
    notebook = new QTabWidget(this);
    notebook->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(notebook, 1);
    for (const PageDef& pageDef : pageDefs) {
        // The Network page bypasses the generic loop below, so its rows appear only where
        // makeNetworkPage places them.
        QWidget* page = pageDef.place == SettingPlace::Network ? makeNetworkPage(options)
                                                               : new QWidget(notebook);
        page->setObjectName(QString::fromLatin1(pageDef.objectName));
        if (pageDef.place != SettingPlace::Network) {
            auto* pageLayout = new QVBoxLayout(page);
            for (const SettingDef& setting : settingsTable())
                if (setting.place == pageDef.place)
                    pageLayout->addWidget(OptionWidgets::create(setting, options, page));
            pageLayout->addStretch();
        }
        notebook->addTab(page, QString::fromLatin1(pageDef.title));
    }
}

// The device target with its notes, then the proxy of the program's web requests.
QWidget* SettingsPage::makeNetworkPage(Options& options) {
    auto* page = new QWidget(notebook);
    auto* layout = new QFormLayout(page);
    const SettingDef& target = *findSetting(QStringLiteral("activesyncloc"));
    auto* targetEdit = OptionWidgets::create(target, options, page);
    // attach uses the edit directly, so this relies on the control that OptionWidgets makes for
    // this String setting being a QLineEdit.
    PortListWidget::attach(qobject_cast<QLineEdit*>(targetEdit), options);
    layout->addRow(label(QString::fromUtf8(target.caption), "Label65", page), targetEdit);
    layout->addRow(label(QStringLiteral("note: if you want to use a COM port for the mobile"),
                         "Label66", page));
    layout->addRow(label(QStringLiteral("device communication then use something like \"COM9\""),
                         "Label67", page));
    // Each proxy key is paired with its label's objectName; the rows appear in this order (server,
    // port, user, password), not in table order (user, password, server, port).
    static const char* const proxyLabels[][2] = {{"proxyserver", "Label60"},
                                                 {"proxyport", "Label61"},
                                                 {"proxyusername", "Label56"},
                                                 {"proxypassword", "Label57"}};
    for (const auto& [key, labelName] : proxyLabels) {
        const SettingDef& setting = *findSetting(QString::fromLatin1(key));
        layout->addRow(label(QString::fromUtf8(setting.caption), labelName, page),
                       OptionWidgets::create(setting, options, page));
    }
    // The basicauth control is added as a full-width row with no separate label.
    layout->addRow(OptionWidgets::create(*findSetting(QStringLiteral("basicauth")), options, page));
    return page;
}
