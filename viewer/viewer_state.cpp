// The viewer's program-wide variables. The viewer's start gives MainSelection and ContentKind
// their first values; the section menus fill the rest before it is read.
#include "viewer/viewer_state.h"

namespace viewer {

MenuState SharedMenuState;
ItemLabelTable ItemLabels;
int16_t MainSelection;
uint8_t PageKey;
uint8_t ViewBuffer[kViewBufferSize];
int16_t ViewLength;
int16_t PageOffset;
ArticleKind ContentKind;

}  // namespace viewer
