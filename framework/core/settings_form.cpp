// Settings forms: building nodes (which ones need copying) and evaluating a
// form against the settings being edited.
#include "framework/core/settings_form.h"

namespace qd::W {

namespace {

// Builds a settings form as a tree of map values and evaluates it against the current settings.
// The functions at the end make one node each through NodeBuilder, children before parents, and
// finish() marks a node "_needcopy" when it or a child holds a function. evaluate() relies on that
// mark: it rebuilds marked nodes with each function replaced by its result and gives unmarked ones
// back as they are.
bool isFunction(const Value& v) {
  return v.isObject() && dynamic_cast<const SettingsFunction*>(v.asObject()) != nullptr;
}

// Collects a node's fields in declaration order and whether any is a function.
class NodeBuilder {
 public:
  explicit NodeBuilder(std::string_view component) {
    node_.set("_qml", Value::map({{"uri", "Qd.Widgets"}, {"name", component}}));
  }

  void field(std::string_view name, const FormField& f) {
    // Nil fields are left out of the node. Only a field that is itself a function sets the mark;
    // evaluate() likewise does not call one that sits inside a list or map field.
    if (f.value().isNil()) return;
    if (isFunction(f.value())) hasFunction_ = true;
    node_.set(name, f.value());
  }
  void function(std::string_view name, const SettingsFn& fn) {
    if (fn) field(name, FormField(fn));
  }
  void settingsKey(const std::string& key) {
    if (!key.empty()) node_.set("_settingsKey", Value(key));
  }
  void extra(const FormExtraFields& fields) {
    // Runs after the declared fields, so an extra of the same name replaces the declared one,
    // while a nil extra leaves it in place.
    for (const auto& [name, f] : fields) field(name, f);
  }

  // Moves the node out of the builder, so it must be the last call and made only once.
  Value finish(std::vector<Value> children) {
    bool needCopy = hasFunction_;
    ValueList kids;
    kids.reserve(children.size());
    for (Value& child : children) {
      QD_CHECK(child.isMap());
      // Passes the mark up one level: a switch row with a value function is marked, and so is the
      // group that holds it. Without this, evaluate() would stop at the group and never reach the
      // row.
      if (child.get("_needcopy").truthy()) needCopy = true;
      kids.push_back(std::move(child));
    }
    node_.set("_children", Value(std::move(kids)));
    if (needCopy) node_.set("_needcopy", Value(true));
    return Value(std::move(node_));
  }

 private:
  ValueMap node_;
  bool hasFunction_ = false;
};

// The fields every settings row has, in the order rows show them.
template <typename RowSpec>
void rowHeader(NodeBuilder& b, const RowSpec& spec) {
  b.field("title", spec.title);
  b.field("subTitle", spec.subTitle);
  b.settingsKey(spec._settingsKey);
  b.field("enabled", spec.enabled);
  b.function("value", spec.value);
}

Value evaluate(const Value& form, const Value& settings, int depth) {
  // Each list and each child level adds one, so a form nested too deeply raises instead of
  // exhausting the stack.
  if (depth > kMaxValueDepth) throw ValueDepthError();
  if (form.isList() && form.size() > 0) {
    ValueList out;
    out.reserve(form.size());
    for (const Value& node : form.asList()) out.push_back(evaluate(node, settings, depth + 1));
    return Value(std::move(out));
  }
  if (!form.isMap() || !form.get("_needcopy").truthy()) return form;

  ValueMap out;
  out.set("_qml", form.get("_qml"));
  out.set("_needcopy", Value(true));
  ValueList children;
  Value declared = form.get("_children");
  if (declared.isList()) {
    children.reserve(declared.size());
    for (const Value& child : declared.asList())
      children.push_back(evaluate(child, settings, depth + 1));
  }
  out.set("_children", Value(std::move(children)));
  for (const auto& [key, value] : form.asMap()) {
    // The underscore keys the builder writes are set by hand around this loop; another such key,
    // or one that is not text, does not reach the copy.
    if (!key.isText() || key.asText().starts_with('_')) continue;
    // isFunction() has already checked the type, which the static_cast depends on.
    if (isFunction(value))
      out.set(key, (*static_cast<const SettingsFunction*>(value.asObject()))(settings));
    else
      out.set(key, value);
  }
  out.set("_settingsKey", form.get("_settingsKey"));
  return Value(std::move(out));
}

}  // namespace

Value PreferenceGroup(PreferenceGroupSpec spec, std::vector<Value> children) {
  NodeBuilder b("PreferenceGroup");
  b.field("title", spec.title);
  b.field("subTitle", spec.subTitle);
  b.extra(spec.extra);
  return b.finish(std::move(children));
}

Value SwitchRow(SwitchRowSpec spec) {
  NodeBuilder b("SwitchRow");
  rowHeader(b, spec);
  b.extra(spec.extra);
  return b.finish({});
}

Value ComboRow(ComboRowSpec spec) {
  NodeBuilder b("TranslatedComboRow");
  rowHeader(b, spec);
  b.field("model", spec.model);
  b.extra(spec.extra);
  return b.finish({});
}

Value SpinRow(SpinRowSpec spec) {
  NodeBuilder b("SpinRow");
  rowHeader(b, spec);
  b.field("from", spec.from);
  b.field("to", spec.to);
  b.extra(spec.extra);
  return b.finish({});
}

Value EntryRow(EntryRowSpec spec) {
  NodeBuilder b("EntryRow");
  rowHeader(b, spec);
  b.extra(spec.extra);
  return b.finish({});
}

// The form is only read, so the same form can be evaluated again whenever the settings change.
Value toQmlData(const Value& form, const Value& settings) { return evaluate(form, settings, 0); }

}  // namespace qd::W
