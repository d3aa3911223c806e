// What every page of the plain edition shares: escaping, the head (title, description,
// canonical address, style sheet, icon) and the links between pages.
#pragma once

#include <string>
#include <string_view>

namespace static_edition {

// Text for element content and quoted attribute values.
std::string Escape(std::string_view text);

struct PageHead {
    std::string title;
    std::string description;
    std::string canonical;  // the page's own address where the edition is published
};

// From the doctype to the opening <body>.
std::string PageStart(const PageHead& head);
std::string PageEnd();

// A description for search results: the text cut at a word to at most about 155 characters.
std::string Description(std::string_view text);

// <a href="href">text</a>, with rel when one is given.
std::string Link(std::string_view href, std::string_view text, std::string_view rel = {});

}  // namespace static_edition
