#pragma once

class IniDocument;

// A feature that keeps its own sections in corvex.ini. At start the file is read once and
// every feature takes its part of the same document; at exit every feature writes its part
// into one document that is then saved once.
class StoredFeature {
public:
    virtual ~StoredFeature() = default;
    virtual void readAtStart(const IniDocument& settings) = 0;
    virtual void writeAtExit(IniDocument& settings) = 0;
};
