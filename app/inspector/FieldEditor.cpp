/*
 * Each call reads the field into JSON, lets one widget change a local copy and, in a frame where
 * the widget reports a change, sends the new JSON back through Apply. Nothing is kept here between
 * calls, so the next draw starts from the object again. Edit picks the widget by field kind; lists
 * and other kinds go to EditJson, which edits the JSON tree in place, and the whole value is then
 * written back at once.
 */
#include "app/inspector/FieldEditor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/Reflection.h"

namespace vorn::FieldEditor {
namespace {

// Runs the reader under a context that carries the field's name. A std::exception from the reader
// ends here as text in `error`, so it does not unwind through a half-built ImGui frame. On success
// `error` is left as it was.
bool Apply(Object* owner, const FieldInfo& field, const Json& value, std::string& error) {
    LoadContext ctx("inspector");
    LoadContext::Scope at(ctx, field.name);
    try {
        field.read(value, owner, ctx);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Drag speed that suits the value's size: fine for small numbers, faster for large ones.
float SpeedFor(float v) { return std::max(0.01f, std::fabs(v) * 0.01f); }

// Accepts only an array of exactly `n` numbers; `out` needs room for `n` floats. A wrong size
// writes nothing, but a wrong element leaves the earlier ones written: [1, 2, "x"] with n = 3
// stores 1 and 2, then returns false.
bool NumberArray(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

Json ArrayOf(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

// A JSON value with editable leaves; true when `j` changed.
bool EditJson(const char* label, Json& j, int depth) {
    // The label as id scope keeps the "##v" and "##node" widgets of siblings apart. Both returns
    // below must pop it.
    ImGui::PushID(label);
    bool changed = false;
    float v[4];
    // Arrays of two to four numbers skip this branch and become one drag row, with `v` already
    // filled by the test: [1, 2, 3] is a row, while [1, "a"] or five numbers open as a tree. The
    // size is checked first because `v` holds four floats.
    if (j.is_object() || (j.is_array() && !(j.size() >= 2 && j.size() <= 4 && NumberArray(j, v, (int)j.size())))) {
        const std::string head = std::string(label) + (j.is_array() ? "  [" + std::to_string(j.size()) + "]" : "");
        if (j.empty()) {
            ImGui::TextDisabled("%s  (empty)", label);
        } else if (ImGui::TreeNodeEx("##node", depth == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0, "%s", head.c_str())) {
            if (j.is_object()) {
                // Children are edited by reference, so a change deep down is already in the
                // caller's JSON. `|=` still draws the remaining children after one has changed,
                // which a short-circuiting || would not.
                for (auto it = j.begin(); it != j.end(); ++it) changed |= EditJson(it.key().c_str(), it.value(), depth + 1);
            } else {
                for (size_t i = 0; i < j.size(); ++i) changed |= EditJson(std::to_string(i).c_str(), j[i], depth + 1);
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
        return changed;
    }
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (j.is_boolean()) {
        bool b = j.get<bool>();
        if (ImGui::Checkbox("##v", &b)) j = b, changed = true;
    } else if (j.is_number_integer()) {
        // Integers are tested before numbers in general, since is_number is true for them too and
        // the branch below would turn them into doubles.
        int64_t i = j.get<int64_t>();
        if (ImGui::InputScalar("##v", ImGuiDataType_S64, &i)) j = i, changed = true;
    } else if (j.is_number()) {
        double d = j.get<double>();
        if (ImGui::InputDouble("##v", &d, 0, 0, "%.3f")) j = d, changed = true;
    } else if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (ImGui::InputText("##v", &s)) j = s, changed = true;
    } else if (j.is_array()) {
        const int n = static_cast<int>(j.size());
        if (ImGui::DragScalarN("##v", ImGuiDataType_Float, v, n, 0.01f)) j = ArrayOf(v, n), changed = true;
    } else {
        // A null has no type to choose a widget by, so it can only be shown.
        ImGui::TextDisabled("none");
    }
    ImGui::PopID();
    return changed;
}

}  // namespace

// False means either that nothing was touched or that the reader refused; only `error` tells these
// apart, so pass it in empty.
bool Edit(Object* owner, const FieldInfo& field, std::string& error) {
    Json j = field.write(owner);
    ImGui::PushID(field.name.c_str());
    ImGui::SetNextItemWidth(-FLT_MIN);
    bool edited = false;
    // The last element starts at 1 so that a colour stored as three numbers shows opaque: [0.2,
    // 0.4, 0.6] gives {0.2, 0.4, 0.6, 1}.
    float v[4] = {0, 0, 0, 1};
    switch (field.kind) {
        case FieldKind::Bool: {
            bool b = j.is_boolean() && j.get<bool>();
            if (ImGui::Checkbox("##v", &b)) edited = Apply(owner, field, b, error);
            break;
        }
        case FieldKind::Integer: {
            int64_t i = j.is_number() ? j.get<int64_t>() : 0;
            if (ImGui::InputScalar("##v", ImGuiDataType_S64, &i)) edited = Apply(owner, field, i, error);
            break;
        }
        case FieldKind::Float: {
            float f = j.is_number() ? j.get<float>() : 0;
            if (ImGui::InputFloat("##v", &f, 0, 0, "%.3f")) edited = Apply(owner, field, f, error);
            break;
        }
        case FieldKind::Text: {
            std::string s = j.is_string() ? j.get<std::string>() : std::string();
            if (ImGui::InputText("##v", &s)) edited = Apply(owner, field, s, error);
            break;
        }
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Rotation: {
            // A rotation is edited as three numbers, like a Vector3. If the field writes an array
            // of another size, NumberArray fails and the row stays without a widget.
            const int n = field.kind == FieldKind::Vector2 ? 2 : field.kind == FieldKind::Vector4 ? 4 : 3;
            if (NumberArray(j, v, n) &&
                ImGui::DragScalarN("##v", ImGuiDataType_Float, v, n, SpeedFor(std::fabs(v[0]) + std::fabs(v[1]))))
                edited = Apply(owner, field, ArrayOf(v, n), error);
            break;
        }
        case FieldKind::Color: {
            // An edited colour goes back as four numbers even when it came as three.
            if (NumberArray(j, v, 4) || NumberArray(j, v, 3)) {
                if (ImGui::ColorEdit4("##v", v, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_AlphaBar))
                    edited = Apply(owner, field, ArrayOf(v, 4), error);
            }
            break;
        }
        case FieldKind::Enum: {
            // Without a list of choices, or when the value is not written as a name, the
            // enumeration is edited as a plain integer.
            if (!field.choices.empty() && j.is_string()) {
                const std::string current = j.get<std::string>();
                if (ImGui::BeginCombo("##v", current.c_str())) {
                    for (const std::string& c : field.choices)
                        if (ImGui::Selectable(c.c_str(), c == current)) edited = Apply(owner, field, c, error);
                    ImGui::EndCombo();
                }
            } else {
                int64_t i = j.is_number() ? j.get<int64_t>() : 0;
                if (ImGui::InputScalar("##v", ImGuiDataType_S64, &i)) edited = Apply(owner, field, i, error);
            }
            break;
        }
        case FieldKind::Reference: {
            const std::string shown = j.is_null() ? "none" : j.is_string() ? j.get<std::string>() : j.dump();
            ImGui::TextDisabled("%s", shown.c_str());
            break;
        }
        case FieldKind::List:
        case FieldKind::Other:
            // Depth 0 opens the top node by default; nested nodes start closed.
            if (EditJson(field.name.c_str(), j, 0)) edited = Apply(owner, field, j, error);
            break;
    }
    ImGui::PopID();
    return edited;
}

}  // namespace vorn::FieldEditor
