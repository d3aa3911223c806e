// The parts every page of the plain edition shares.
#include "tools/static_edition/page_html.h"

namespace static_edition {

namespace {

// Supplies the markup the pages have in common, as strings that callers join in order: PageStart,
// the body, then PageEnd. PageStart and Link escape what they are given, so callers pass them raw
// text, whereas Description only shortens and leaves escaping to PageStart.
constexpr size_t kDescriptionLength = 155;

}  // namespace

std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            // Each input character is looked at once, so the & of an entity written here is not
            // escaped again. Single quotes pass through, so attribute values must stand in double
            // quotes.
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PageStart(const PageHead& head) {
    // Nothing inline and nothing from elsewhere: the pages keep to default-src 'self' and open
    // from disk as from a server.
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           Escape(head.title) + "</title>\n<meta name=\"description\" content=\"" +
           Escape(head.description) + "\">\n<link rel=\"canonical\" href=\"" +
           Escape(head.canonical) +
           "\">\n<link rel=\"stylesheet\" href=\"edition.css\">\n"
           "<link rel=\"icon\" href=\"../icon.svg\" type=\"image/svg+xml\">\n</head>\n<body>\n";
}

std::string PageEnd() {
    return "</body>\n</html>\n";
}

std::string Description(std::string_view text) {
    if (text.size() <= kDescriptionLength) return std::string(text);
    // Three bytes are kept for the dots: the last space at or before 152 ends the text, giving at
    // most 155. With no space there, it is cut at 152.
    size_t cut = text.rfind(' ', kDescriptionLength - 3);
    if (cut == std::string_view::npos) cut = kDescriptionLength - 3;
    std::string out(text.substr(0, cut));
    // Keeps a cut after "modems," from reading "modems,...".
    while (!out.empty() && (out.back() == ',' || out.back() == ';' || out.back() == ':')) {
        out.pop_back();
    }
    return out + "...";
}

std::string Link(std::string_view href, std::string_view text, std::string_view rel) {
    std::string out = "<a href=\"" + Escape(href) + "\"";
    if (!rel.empty()) out += " rel=\"" + Escape(rel) + "\"";
    return out + ">" + Escape(text) + "</a>";
}

}  // namespace static_edition
