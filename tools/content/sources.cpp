// Loading and checking source files.
#include "tools/content/sources.h"

#include "content/issue_pictures.h"
#include "tools/content/picture_rules.h"

namespace content_tool {

// Reads source files, sends each by its ending to the picture or article parser, and gathers
// results and problems. PicturePlace ties a picture's file name to a catalogue place, which
// CheckPicture uses to decide which name the file must hold. A prefix of 00 gives -1, so place 0
// means the form picture alone. Problems are appended as each file is handled, and one bad file
// does not stop the rest.
int PicturePlace(const std::string& file) {
    if (BaseName(file) == kFormPictureFile) return 0;
    const int place = NumberPrefix(file);
    return place >= 1 && place <= content::kPictureCount ? place : -1;
}

void CheckPicture(const PictureSource& source, Problems& problems) {
    const int nameColumn = 6;  // after "name "
    if (!source.name.empty() && !IsKnownPictureName(source.name)) {
        problems.push_back({source.file, source.nameLine, nameColumn,
                            "unknown picture name '" + source.name + "'"});
    }
    const int place = PicturePlace(source.file);
    // A file without a place is reported, but its cells are still checked below under the name it
    // gives.
    if (place < 0) {
        problems.push_back({source.file, 0, 0,
                            "the file name gives no catalogue place: NN_name.pic with NN 01-" +
                                std::to_string(content::kPictureCount) +
                                ", or form.pic for the application form"});
    } else if (!source.name.empty()) {
        // Places start at 1 and the array at 0, so a file with prefix 03_ must hold
        // kCatalogueNames[2].
        const std::string_view wanted = place == 0 ? kFormPictureName : kCatalogueNames[place - 1];
        if (source.name != wanted) {
            problems.push_back({source.file, source.nameLine, nameColumn,
                                "this file holds " + std::string(wanted) + ", not " + source.name});
            return;  // another picture's rules would only add noise
        }
    }
    if (!source.complete) return;  // cells are unreliable after a format problem
    for (const CellFault& fault : CheckPictureCells(source.name, source.picture)) {
        problems.push_back(CellProblem(source, fault.column, fault.row, fault.part, fault.what));
    }
}

LoadedSources LoadSources(const std::vector<std::string>& files, Problems& problems) {
    LoadedSources loaded;
    for (const std::string& file : files) {
        std::string text;
        if (!ReadFile(file, text)) {
            problems.push_back({file, 0, 0, "cannot read the file"});
            continue;
        }
        if (file.ends_with(".pic")) {
            PictureSource source = ParsePicture(file, text, problems);
            CheckPicture(source, problems);
            // The picture is kept even when it has problems, so a caller must look at problems
            // before relying on the result.
            loaded.pictures.push_back(std::move(source));
        } else if (file.ends_with(".txt")) {
            loaded.articles.push_back(ParseArticle(file, text, problems));
        } else {
            problems.push_back(
                {file, 0, 0, "not a source: pictures end in .pic, articles in .txt"});
        }
    }
    return loaded;
}

}  // namespace content_tool
