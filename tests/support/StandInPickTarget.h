#pragma once

#include "contacts/PickTarget.h"

// The scheduler dialog's boxes, as the contacts dialogs see them: records what they put in.
class StandInPickTarget : public PickTarget {
public:
    bool shown = true;
    QString phoneBox;
    QString accountBox;
    QString messageBox;

    bool isShown() const override { return shown; }
    QString phone() const override { return phoneBox; }
    void setPhone(const QString& phone) override { phoneBox = phone; }
    void setAccount(const QString& userName) override { accountBox = userName; }
    void setMessage(const QString& text) override { messageBox = text; }
};
