/*
 * Turns HTML into its visible text. Gumbo parses the bytes into a tree, and walk descends it depth
 * first: it drops hidden elements, sends text to a TextWriter, turns <br> into a line break, asks
 * for breaks around block elements and puts a tab between the cells of a row. TextWriter holds
 * pending state rather than writing spaces and breaks at once, so neighbouring requests fold
 * together and nothing dangles at the end. Table and cell depth decide whether a block's breaks
 * become real lines or just a space.
 */
#include "common/HtmlText.h"

#include <gumbo.h>

#include <algorithm>
#include <utility>

namespace {

// Elements whose content a browser does not show.
bool isHidden(const GumboElement& element) {
    switch (element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
        return true;
    default:
        break;
    }
    // Its mere presence counts, whatever its value.
    if (gumbo_get_attribute(&element.attributes, "hidden")) return true;
    if (const GumboAttribute* style = gumbo_get_attribute(&element.attributes, "style")) {
        // Only spaces are removed, not tabs, so "Display : None" matches; the match is a plain
        // substring anywhere in the style.
        QString css = QString::fromUtf8(style->value).toLower();
        css.remove(u' ');
        if (css.contains(QLatin1String("display:none"))) return true;
    }
    return false;
}

// Line breaks a block element asks for before and after itself; 0 for inline content.
int breaksAround(GumboTag tag) {
    switch (tag) {
    // Two breaks make a blank line; nested blocks fold to the largest, so "<div><p>x</p></div>"
    // puts two breaks before x, not three.
    case GUMBO_TAG_P:
        return 2;
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
        return 1;
    default:
        return 0;
    }
}

// The white space that folds; a no-break space is text.
bool isFoldingSpace(QChar c) {
    // U+00A0 is not listed, so it is written as an ordinary character.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isCell(GumboTag tag) {
    return tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
}

// Collects the text with the folding rules: white space becomes at most one space between
// words of a line, and line breaks asked for by neighbouring blocks fold into the largest.
class TextWriter {
public:
    void text(const QString& content, bool preformatted) {
        for (QChar c : content) {
            if (preformatted) {
                // Inside <pre> every space is kept as written, while CR LF gives one break.
                if (c == u'\r') continue;
                if (c == u'\n') {
                    lineBreak();
                    continue;
                }
                put(c);
            } else if (isFoldingSpace(c)) {
                // Space at the start of a line vanishes, and trailing space is never written
                // because a pending space comes out only before the next character.
                if (!atLineStart) pendingSpace = true;
            } else {
                put(c);
            }
        }
    }
    void requireBreaks(int count) {
        // Blocks inside a table cell keep the row on one line: they only part words.
        if (cellDepth > 0) {
            if (!atLineStart) pendingSpace = true;
            return;
        }
        pendingBreaks = std::max(pendingBreaks, count);
        // A space waiting before a block break is dropped, so a line never ends in one.
        pendingSpace = false;
    }
    void enterCell() { ++cellDepth; }
    void leaveCell() { --cellDepth; }
    // A table inside a cell lays out rows of its own, each on its own line; its cells fold
    // their blocks again. Returns the cell depth to restore when the table ends.
    int enterTable() { return std::exchange(cellDepth, 0); }
    void leaveTable(int outerCellDepth) { cellDepth = outerCellDepth; }
    // Pending block breaks come first: "<p>a</p><br>" gives "a" and three newlines. Unlike
    // flushBreaks, this writes even into an empty result, so a leading <br> still gives a newline.
    void lineBreak() {
        flushBreaks();
        out += u'\n';
        atLineStart = true;
        pendingSpace = false;
    }
    // Between the cells of one row.
    void cellSeparator() {
        flushBreaks();
        out += u'\t';
        // After a tab, white space is dropped as at a line start.
        atLineStart = true;
        pendingSpace = false;
    }
    QString result() const { return out; }

private:
    void put(QChar c) {
        flushBreaks();
        if (pendingSpace) out += u' ';
        pendingSpace = false;
        out += c;
        atLineStart = false;
    }
    void flushBreaks() {
        // Breaks before any text are discarded, and breaks still pending at the end are never
        // written, so the result neither starts nor ends with block breaks.
        if (pendingBreaks > 0 && !out.isEmpty()) {
            out += QString(pendingBreaks, u'\n');
            atLineStart = true;
            pendingSpace = false;
        }
        pendingBreaks = 0;
    }

    QString out;
    int pendingBreaks = 0;
    // Above 0, requireBreaks only asks for a space.
    int cellDepth = 0;
    bool pendingSpace = false;
    // True before any text, after a break and after a tab: folding space is dropped there.
    bool atLineStart = true;
};

void walk(const GumboNode* node, TextWriter& writer, bool preformatted) {
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    // GUMBO_NODE_WHITESPACE is the parser's white-space-only text, folded like any other text;
    // comments and other node kinds fall to the default and add nothing.
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        writer.text(QString::fromUtf8(node->v.text.text), preformatted);
        return;
    case GUMBO_NODE_DOCUMENT:
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default:
        return;
    }
    const GumboVector* children = nullptr;
    int breaks = 0;
    if (node->type == GUMBO_NODE_DOCUMENT) {
        children = &node->v.document.children;
    } else {
        const GumboElement& element = node->v.element;
        // A hidden element ends the walk of its whole subtree.
        if (isHidden(element)) return;
        if (element.tag == GUMBO_TAG_BR) {
            writer.lineBreak();
            return;
        }
        children = &element.children;
        breaks = breaksAround(element.tag);
        // Once set, preformatting holds for all descendants.
        preformatted = preformatted || element.tag == GUMBO_TAG_PRE ||
                       element.tag == GUMBO_TAG_LISTING || element.tag == GUMBO_TAG_XMP;
    }
    const bool cell = node->type == GUMBO_NODE_ELEMENT && isCell(node->v.element.tag);
    const bool table = node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TABLE;
    // The depth is zeroed before the table asks for breaks, so a table nested in a cell still
    // starts and ends on a line of its own.
    const int outerCellDepth = table ? writer.enterTable() : 0;
    if (breaks) writer.requireBreaks(breaks);
    if (cell) writer.enterCell();
    bool cellSeen = false;
    for (unsigned int i = 0; i < children->length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children->data[i]);
        // Only element children of this node that are TD or TH count, so the first cell of a row
        // has no tab and each later one is preceded by one.
        if (child->type == GUMBO_NODE_ELEMENT && isCell(child->v.element.tag)) {
            if (cellSeen) writer.cellSeparator();
            cellSeen = true;
        }
        walk(child, writer, preformatted);
    }
    if (cell) writer.leaveCell();
    // The closing request comes before leaveTable restores the outer depth, so it too is a real
    // break.
    if (breaks) writer.requireBreaks(breaks);
    if (table) writer.leaveTable(outerCellDepth);
}

} // namespace

namespace HtmlText {

QString fromHtml(const QString& html) {
    const QByteArray utf8 = html.toUtf8();
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    TextWriter writer;
    walk(output->document, writer, false);
    // Text in the tree belongs to the output, so it is freed only after the walk has copied it
    // into the writer.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return writer.result();
}

} // namespace HtmlText
