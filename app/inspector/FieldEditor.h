// FieldEditor: one registered field of an object as an ImGui widget in the current table
// row. Edits go back through the field's own reader, the path content takes, so a value the
// reader refuses (an unknown enumeration name, a number out of range) is reported and
// changes nothing. Lists and plain structs show as a tree of their JSON form with editable
// leaves; references show the path they point at.
#pragma once

#include <string>

namespace vorn {

class Object;
struct FieldInfo;

namespace FieldEditor {

// Draws the widget (ImGui id scope is the caller's). True when an edit reached the object;
// a refused edit leaves the reason in `error`.
bool Edit(Object* owner, const FieldInfo& field, std::string& error);

}  // namespace FieldEditor
}  // namespace vorn
