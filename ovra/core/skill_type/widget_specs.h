// The builders of the widget specs a skill's interaction gives (combo box,
// spinner, card-name box, check boxes, option buttons, a card strip, and a
// widget the skill fills in step by step), and the checks of a value a
// client reports for a widget against its spec.
#pragma once

#include "framework/core/value.h"

namespace qd::UI {

// Each builder fills the unset keys of `spec` (a map; anything else raises
// qd::Error) with their defaults, stamps its `type` and returns the very
// record it was given, so a spec written once and returned on every use
// stays one record.

// "combo": choices (a list; anything else becomes an empty list), default
// (the first choice), detailed (false), all_choices (choices itself).
Value ComboBox(Value spec);
// "spin": from and to (from above to raises qd::Error), default (from).
Value Spin(Value spec);
// "cardname": choices, all_choices (choices itself), default (the first).
Value CardNameBox(Value spec);
// "checkbox": choices, all_choices, detailed (false), cancelable (false).
Value CheckBox(Value spec);
// "optionbox": a spec that has a type already raises "can't define type
// first!"; options, all_options (options itself), direct_send (false),
// single (true when unset or with direct_send), min_num (1), max_num (1,
// raised to min_num).
Value OptionBox(Value spec);
// "expandItems": ids or card_names as given.
Value ExpandItems(Value spec);
// "ToBeDecided": the skill's update and refresh hooks fill it.
Value ToBeDecided(Value spec);

// Whether `value`, reported by a client for the widget of `spec`, is one
// the widget could give: a combo box or card-name box a text among
// choices; a spinner a whole number in [from, to]; a single option box a
// text among options; a multiple one distinct texts among options, as many
// as min_num to max_num; a check box distinct texts among choices. Any
// other spec or value kind is refused; nothing here raises.
bool acceptsValue(const Value& spec, const Value& value);

}  // namespace qd::UI
