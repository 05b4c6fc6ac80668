#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Options;
class StatusLine;

// The news and FAQ panel at the right of the main window: the maker's two plain-text pages,
// fetched on request, and the fold that hides the panel and halves the window.
class NewsPanel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* newsPath = "/news/news.htm";
    static constexpr const char* faqPath = "/faq/corvex_faq.htm";
    static constexpr int openWidth = 670;
    static constexpr int foldedWidth = 340;
    static constexpr int startWidthWhenShown = 335; // any width but the open one folds
    static constexpr int centredShift = 166;
    static constexpr int leftOnlyShift = 335;
    // The news and the FAQ are short plain-text pages. The news is fetched at start without
    // a click, so what a broken or hostile server sends must stay small and end soon: the box
    // takes seconds to lay out even 128 KB written as one line.
    static constexpr qint64 maxPageBytes = 128 * 1024;
    static constexpr int requestDeadlineMilliseconds = 60000;

    struct Services {
        Options& options;
        StatusLine& status;
        // The window's width, and a change of it with a move of its left edge by `shift`.
        std::function<int()> windowWidth;
        std::function<void(int width, int shift)> resizeWindow;
        int timeoutMilliseconds = 30000;
        int deadlineMilliseconds = requestDeadlineMilliseconds;
        qint64 maxBytes = maxPageBytes;
    };

    explicit NewsPanel(Services services, QObject* parent = nullptr);

    // Get News and Get FAQ.
    void Button36Click();
    void Button39Click();
    // A fetched page, shown as it came.
    void SetStiri(const QString& text);
    void SetFAQ(const QString& text);
    // The fold button of the Messages tab and the narrow one at the panel's edge.
    void Button37Click();
    void Button43Click() { Button37Click(); }
    // At start: a panel that was open at the last exit opens again, else it folds.
    void startUp();

    // The largest page taken, and how long a whole page may take to come.
    void setFetchLimits(qint64 maxBytes, int deadlineMilliseconds) {
        services.maxBytes = maxBytes;
        services.deadlineMilliseconds = deadlineMilliseconds;
    }

    bool isOpen() const;
    QString news() const { return newsText; }
    QString faq() const { return faqText; }

Q_SIGNALS:
    void newsChanged(const QString& text);
    void faqChanged(const QString& text);
    void foldChanged(bool open);

private:
    void fetch(const char* path, bool withBasicAuthentication,
               void (NewsPanel::*show)(const QString&), bool news);

    Services services;
    QString newsText;
    QString faqText;
};
