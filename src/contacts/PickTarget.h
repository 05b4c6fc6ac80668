#pragma once

#include <QString>

// Another dialog's boxes that the phone book, the account managers and AutoText fill
// instead of the main window's fields: the scheduler dialog registers itself here (see
// ContactsFeature::setPickTarget). While it is shown, a picked number goes into its phone
// box and a picked account into its account box; AutoText's "Paste to Sch" fills its
// message box.
class PickTarget {
public:
    virtual ~PickTarget() = default;
    virtual bool isShown() const = 0;
    virtual QString phone() const = 0;
    virtual void setPhone(const QString& phone) = 0;
    virtual void setAccount(const QString& userName) = 0;
    virtual void setMessage(const QString& text) = 0;
};
