#pragma once

class CorvexCore;

// Account lists, the phone book and AutoText.
class ContactsFeature {
public:
    explicit ContactsFeature(CorvexCore& core);
    ~ContactsFeature();

private:
    CorvexCore& core;
};
