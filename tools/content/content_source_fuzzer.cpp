// libFuzzer target for the content sources: any bytes as a picture, an article or a .bin must
// give problems or data, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/content/article_source.h"
#include "tools/content/exports.h"
#include "tools/content/picture_source.h"
#include "tools/content/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the file the text stands for, and so which rules apply.
    constexpr const char* kFiles[] = {
        "01_main_menu.pic",
        "02_reviews.pic",
        "03_news.pic",
        "04_review.pic",
        "13_introduction.pic",
        "14_credits.pic",
        "15_news_frame.pic",
        "form.pic",
        "01_a.txt",
        "05_a.txt",
        "09_a.txt",
        "13_a.txt",
    };
    constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];
    const std::string file = kFiles[data[0] % kFileCount];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    content_tool::Problems problems;
    if (file.back() == 'c') {
        const content_tool::PictureSource source = content_tool::ParsePicture(file, text, problems);
        content_tool::CheckPicture(source, problems);
    } else {
        const content_tool::ArticleSource article =
            content_tool::ParseArticle(file, text, problems);
        if (article.valid) (void)content_tool::ArticleText(article);
    }
    for (const content_tool::Problem& problem : problems)
        (void)content_tool::FormatProblem(problem);
    std::string pic, error;
    if (content_tool::ImportBin(text, "CreditsPicture", pic, error)) {
        content_tool::Problems again;
        (void)content_tool::ParsePicture("14_credits.pic", pic, again);
    }
    return 0;
}
