#pragma once

#include <QMetaType>

// What the program can truthfully say about a message once a send ends.
enum class SendOutcome {
    NotSent,        // nothing reached a peer that could still send it
    Sent,           // the peer confirmed it (or took it, where a peer reports nothing further)
    MayHaveBeenSent // a peer took it, then the program gave up, was stopped or was ended
};
Q_DECLARE_METATYPE(SendOutcome)
