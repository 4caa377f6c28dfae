// On-demand content in a presentation: the content id of a slide (the name
// of its folder below "<assets>/odassets"), the removal of folders no slide
// uses, recognising on-demand shapes and the copy of local content with
// its link pages.
#pragma once

#include <map>
#include <string>

class OnDemandContent;
class PPTController;

// The id kept on the given smart object of the slide, unless another slide
// carries it too; else a new one: the slide number with three digits, made
// unique in the odassets folder ("004", "004_000", ...).
std::u16string GetOnDemandContentId(PPTController& controller, long slide, long ordinal);
// Id -> number of slides whose first smart object carries it.
std::map<std::u16string, long> CountOnDemandContentIds(PPTController& controller);
// Deletes the folders of odassets that no smart object of any slide names.
// Nothing happens while no smart object carries an id at all.
void RemoveUnusedOnDemandFolders(PPTController& controller);
bool IsOnDemandShape(PPTController& controller, long slide, long ordinal);
// Empties the content's folder, writes its link pages and copies the local
// folder into it under its own name, with the progress dialog; then keeps
// the id (empty for web content) on the slide's first smart object and on
// the on-demand shape (its ordinal on the slide). False when the local
// content could not be placed.
bool CopyOnDemandContent(PPTController& controller, long slide, long shapeOrdinal, OnDemandContent& content);
