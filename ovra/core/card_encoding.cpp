// Live-object encodings: the card's CBOR forms for a viewer, the tag
// decoders, and the card's log text, UI text and component description.
#include "ovra/core/card_encoding.h"

#include <fmt/format.h>

#include <limits>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/package_base.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"
#include "ovra/core/ruleset_registry.h"

namespace qd {

namespace {

// An integer of a peer's map within [lo, hi], or nullopt.
std::optional<int> intIn(const Value& v, int64_t lo, int64_t hi) {
  // The range is tested before the cast to int, so 4294967297 is refused instead of wrapping round
  // to 1.
  if (!v.isInt() || v.asInt() < lo || v.asInt() > hi) return std::nullopt;
  return static_cast<int>(v.asInt());
}

constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

}  // namespace

// ---- viewer ----

CardViewer::CardViewer(CardVisibility visible, std::optional<int64_t> seat)
    : visible_(std::move(visible)), seat_(seat) {
  // An empty visibility function is caught here, at construction, and not when the first card is
  // encoded.
  QD_CHECK(visible_ != nullptr);
}

const CardViewer& CardViewer::everyone() {
  // Built on the first call and then shared, so the returned reference stays valid for the rest of
  // the program's run.
  static const CardViewer kEveryone;
  return kEveryone;
}

Value CardViewer::contentOf(const Object& object) const {
  const uint64_t tag = object.cborTag();
  // The tag alone justifies the cast below: an object that answers with one of the two card tags
  // must be a Card. Everything else writes its own content.
  if (tag != kCardCborTag && tag != kVirtualCardCborTag) return object.cborContent();
  const auto& card = static_cast<const Card&>(object);
  // A card with an id travels as that id, masked for the viewer, and the receiver looks its face
  // up by it. A virtual card has no such entry to look up, so its fields are sent.
  if (card.id != 0) return Value(maskId(card.id));
  return virtualCardMap(card, *this);
}

std::string encodeCborFor(const Value& value, const CardViewer& viewer) {
  return encodeCbor(value, viewer);
}

// ---- encoding ----

Value virtualCardMap(const Card& card, const CardViewer& viewer) {
  // The integer keys are a contract with decodeVirtualCard, which reads an absent key as the
  // default left out here. A card with NoSuit, number 0, NoColor and nothing attached sends just
  // keys 2 and 9.
  ValueMap m;
  m.reserve(9);
  m.set(2, Value(card.name));

  ValueList subs;
  subs.reserve(card.subcards.size());
  // One unseen sub-card is enough to set this. It still takes its place in the list as -1, so the
  // count and order survive: 12 and an unseen 40 become 12, -1.
  bool hidden = false;
  for (int cid : card.subcards) {
    const bool seen = viewer.sees(cid);
    hidden = hidden || !seen;
    subs.push_back(Value(seen ? cid : -1));
  }
  // The face of a card made of unseen cards would tell what they are.
  if (hidden && card.subcards.size() == 1) {
    // Unknown has to be written out, because a missing suit would be read as NoSuit. The number is
    // left out and arrives as 0.
    m.set(3, Value(static_cast<int>(Suit::Unknown)));
  } else {
    // This branch also takes a card of several sub-cards with some unseen: the sub-card rule has
    // given it NoSuit and 0, which say nothing about any of them.
    if (card.suit != Suit::NoSuit) m.set(3, Value(static_cast<int>(card.suit)));
    if (card.number != 0) m.set(4, Value(card.number));
  }
  // Several sub-cards can still share a colour, and that would tell the colour of the unseen ones,
  // so it is masked however many there are.
  if (hidden)
    m.set(5, Value(static_cast<int>(Color::Unknown)));
  else if (card.color != Color::NoColor)
    m.set(5, Value(static_cast<int>(card.color)));
  if (!subs.empty()) m.set(6, Value(std::move(subs)));
  // No key carries the current skill name. The decoder makes the last name of this list current,
  // so the order matters.
  if (!card.skillNames().empty()) {
    ValueList names;
    names.reserve(card.skillNames().size());
    for (const std::string& n : card.skillNames()) names.push_back(Value(n));
    m.set(7, Value(std::move(names)));
  }
  // An empty map is left out just like nil, and both arrive as nil.
  if (card.extra_data.isMap() && card.extra_data.size() > 0) m.set(8, card.extra_data);
  m.set(9, Value(card.virt_id));
  if (!card.marks().empty()) m.set(10, Value(ValueMap(card.marks())));
  return Value(std::move(m));
}

// A card has no form of its own: which id and face travel depends on who
// reads it. The plain encoder, which knows no recipient, therefore refuses
// it rather than write it as it is: a forgotten viewer would otherwise send
// a hidden card's id without a trace, and written as -1 it would quietly
// put a client out of step. A refusal names the card, and the seeded games
// and the tests find the path.
Value Card::cborContent() const {
  // Encoding through a CardViewer does not come here for a card, since contentOf answers for both
  // card tags itself.
  throw Error(
      fmt::format("{} is encoded without a viewer: encode its payload for the view it "
                  "is sent to, or for everyone() where the card is shown openly",
                  toString()));
}

// ---- decoding ----

std::shared_ptr<Card> decodeVirtualCard(const Value& map, bool fromClient) {
  if (!map.isMap()) return nullptr;
  RulesetRegistry* registry = rulesetRegistry();
  Value name = map.get(2);
  if (!registry || !name.isText() || !registry->hasCardKind(name.asText())) return nullptr;

  Value v = map.get(3);
  // Each numeric field has three outcomes: absent gives the default, in range gives the value, and
  // anything else gives nullopt, which refuses the whole card below. A suit of 7 therefore yields
  // no card, not an unknown suit. The upper bounds 5 and 3 follow the last values of Suit and
  // Color.
  std::optional<int> suit = v.isNil() ? static_cast<int>(Suit::NoSuit) : intIn(v, 0, 5);
  v = map.get(4);
  std::optional<int> number = v.isNil() ? 0 : intIn(v, 0, kIntMax);
  v = map.get(5);
  std::optional<int> color = v.isNil() ? static_cast<int>(Color::NoColor) : intIn(v, 0, 3);
  v = map.get(9);
  std::optional<int> virtId = v.isNil() ? 0 : intIn(v, 0, kIntMax);
  if (!suit || !number || !color || !virtId) return nullptr;

  std::vector<int> subcards;
  if (Value list = map.get(6); !list.isNil()) {
    if (!list.isList()) return nullptr;
    subcards.reserve(list.size());
    for (const Value& e : list.asList()) {
      // Negative ids must pass: printed cards use -2 and below, and -1 stands for a sub-card the
      // reader may not see.
      std::optional<int> cid = intIn(e, kIntMin, kIntMax);
      if (!cid) return nullptr;
      subcards.push_back(*cid);
    }
  }
  std::vector<std::string> skillNames;
  if (Value list = map.get(7); !list.isNil()) {
    if (!list.isList()) return nullptr;
    for (const Value& e : list.asList()) {
      if (!e.isText()) return nullptr;
      skillNames.push_back(e.asText());
    }
  }
  Value extra = map.get(8);
  if (!extra.isNil() && !extra.isMap()) return nullptr;
  Value marks = map.get(10);
  if (!marks.isNil()) {
    if (!marks.isMap()) return nullptr;
    // The keys are checked before a card is built, because the loop that stores the marks takes
    // each key as text.
    for (const auto& [key, value] : marks.asMap())
      if (!key.isText()) return nullptr;
  }

  std::shared_ptr<Card> card;
  // A kind that cannot be cloned is reported like any malformed field, by null, so the caller has
  // one failure to handle.
  try {
    card = registry->cloneCard(name.asText(), static_cast<Suit>(*suit), *number);
  } catch (const Error&) {
    return nullptr;
  }
  if (!card) return nullptr;
  // The clone took its colour from the suit, so the sent one is set afterwards: two red sub-cards
  // give NoSuit with Red, which the suit alone cannot yield. The sub-cards are assigned directly
  // because addSubcard would run the sub-card rule and add their skill names.
  card->color = static_cast<Color>(*color);
  card->subcards = std::move(subcards);
  if (!skillNames.empty()) {
    // Copied before the list is moved away. setSkillNames leaves the current name alone, so the
    // second call is needed to set it; the name is already listed and is not appended again.
    std::string last = skillNames.back();
    card->setSkillNames(std::move(skillNames));
    card->setSkillName(std::move(last));
  } else {
    card->setSkillNames({});
  }
  card->extra_data = extra.isMap() && extra.size() > 0 ? extra : Value();
  card->virt_id = *virtId;
  // The rule is not run on a map from elsewhere: its sub-cards may be -1, which cannot be
  // resolved, and the face that was sent would be lost. Marks in a client's map are dropped.
  if (fromClient) {
    // A client's word on the face of a converted card counts for nothing.
    if (!card->subcards.empty()) card->applySubcardRule();
  } else if (marks.isMap()) {
    for (const auto& [key, value] : marks.asMap()) card->setMark(key.asText(), value);
  }
  return card;
}

void addLiveObjectDecoders(CborTagTable& table, LiveObjectDecoding options) {
  // The callback is copied into the closure, and each decoder copies the closure in turn, so the
  // table does not depend on the options object staying alive.
  auto unresolved = [notify = options.onUnresolved]() -> Value {
    if (notify) notify();
    return Value();
  };
  table.set(kCardCborTag, [unresolved](uint64_t, const Value& content) -> Value {
    // A hidden card is a normal answer, so -1 stays an integer and is not reported as unresolved.
    // An id of 0 is, since virtual cards come under the other tag.
    if (content.isInt() && content.asInt() == -1) return Value(-1);
    std::optional<int> cid = intIn(content, kIntMin, kIntMax);
    RulesetRegistry* registry = rulesetRegistry();
    const Card* card = cid && *cid != 0 && registry ? registry->getCardById(*cid) : nullptr;
    // A handle names the card by identity; the card itself stays the
    // engine's, read-only to whoever takes the handle out.
    return card ? Value::ref(const_cast<Card*>(card)) : unresolved();
  });
  table.set(kVirtualCardCborTag,
            [unresolved, fromClient = options.fromClient](uint64_t, const Value& content) -> Value {
              std::shared_ptr<Card> card = decodeVirtualCard(content, fromClient);
              // Unlike the handles made for the other tags, this value owns its card, which was
              // created for this message and is held by nobody else.
              return card ? Value(std::shared_ptr<Object>(std::move(card))) : unresolved();
            });
  table.set(kSkillCborTag, [unresolved](uint64_t, const Value& content) -> Value {
    EngineBase* engine = currentEngine();
    if (!engine || !content.isText()) return unresolved();
    auto it = engine->skills.find(content.asText());
    return it != engine->skills.end() ? Value::ref(it->second) : unresolved();
  });
  table.set(kGeneralCborTag, [unresolved](uint64_t, const Value& content) -> Value {
    RulesetRegistry* registry = rulesetRegistry();
    Object* general =
        registry && content.isText() ? registry->findGeneral(content.asText()) : nullptr;
    return general ? Value::ref(general) : unresolved();
  });
}

// ---- log text ----

namespace {

// Nesting of sub-card texts beyond which a (faulty) card that contains
// itself stops being expanded.
constexpr int kMaxLogNesting = 8;

std::string blue(std::string_view text, bool colorful) {
  return colorful ? fmt::format("<font color=\"#0598BC\"><b>{}</b></font>", text)
                  : fmt::format("<b>{}</b>", text);
}

std::string logText(const Card& card, bool colorful, int nesting) {
  const EngineBase& engine = Qd();
  RulesetRegistry* registry = rulesetRegistry();
  std::string out = blue(card.getDynamicName() + "[", colorful);

  // With no sub-card or several, the colour word is shown in place of suit and number; a card made
  // of exactly one shows the suit and number it took from it.
  if (card.isVirtual() && card.subcards.size() != 1) {
    out += engine.translate(card.getColorString());
  } else {
    out += engine.translate(card.getSuitString(/*symbol=*/true));
    if (card.number > 0) {
      out += colorful
                 ? fmt::format("<font color=\"{}\"><b>{}</b></font>",
                               card.color == Color::Red ? "#CC3131" : "black", card.getNumberStr())
                 : fmt::format("<b>{}</b>", card.getNumberStr());
    }
  }
  out += blue("]", colorful);

  // The outermost card has nesting 0, so levels 0 to 7 open their sub-cards and a card at level 8
  // is printed without them.
  if (!card.subcards.empty() && nesting < kMaxLogNesting) {
    out += blue("{", colorful);
    for (size_t i = 0; i < card.subcards.size(); ++i) {
      if (i > 0) out += ", ";
      // The lookup respects filters, so a filtered sub-card shows its changed face. An id such as
      // -1 that resolves to nothing prints as an unknown card.
      const Card* sub = registry ? registry->getCardById(card.subcards[i]) : nullptr;
      out += sub ? logText(*sub, colorful, nesting + 1)
                 : blue(engine.translate("unknown_card"), colorful);
    }
    out += blue("}", colorful);
  }

  if (!card.skillName().empty()) {
    out += blue("[", colorful);
    out += "<b>" + engine.translate(card.skillName()) + "</b>";
    if (card.id != 0) {
      const Card* stored =
          registry ? registry->getCardById(card.id, /*ignoreFilter=*/true) : nullptr;
      // Identity tells the two cases apart. If the unfiltered lookup returns this very object, a
      // real card carries a skill name, which is only logged; a different object means this is a
      // filtered version, and the real card's text follows the skill name.
      if (stored == &card) {
        hostServices().qWarning(
            fmt::format("Detected skillName={} on real card {}", card.skillName(), card.id));
      } else if (stored && nesting < kMaxLogNesting) {
        out += "・" + logText(*stored, colorful, nesting + 1);
      }
    }
    out += blue("]", colorful);
  }
  return out;
}

// A mark value as the UI shows it.
std::string markText(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Int:
      return str::numberText(v.asInt());
    case ValueKind::Number:
      return str::numberText(v.asNumber());
    case ValueKind::Text:
    case ValueKind::Bytes:
      return v.asText();
    case ValueKind::Bool:
      return v.asBool() ? "true" : "false";
    case ValueKind::List: {
      std::string out;
      for (const Value& e : v.asList()) {
        if (!out.empty()) out += ",";
        // Only the outer list is joined with commas; a list or map inside it is written in its
        // debug form, so the recursion goes one level deep.
        out += e.isList() || e.isMap() ? e.toDebugString() : markText(e);
      }
      return out;
    }
    default:
      return v.toDebugString();
  }
}

}  // namespace

std::string Card::toLogString(bool colorful) const { return logText(*this, colorful, 0); }

std::string Card::toString() const {
  // Uses the untranslated suit key and the bare number, so an ace of spades named "slash" reads
  // <Card slash[spade 1]>.
  return fmt::format("<Card {}[{} {}]>", name, getSuitString(), number);
}

// ---- component description ----

Value Card::toQml() const {
  const EngineBase& engine = Qd();
  ValueList markEntries;
  // For a card with an id the marks come from the current room, so describing one without a
  // current card room raises qd::Error.
  for (const auto& [key, value] : marks()) {
    if (!key.isText() || !key.asText().starts_with('@')) continue;
    // A stored false, unlike 0, is not removed by setMark, so both are filtered here to keep
    // switched-off marks from showing.
    if ((value.isNumeric() && value.asNumber() == 0) || (value.isBool() && !value.asBool()))
      continue;
    markEntries.push_back(Value::map({
        {"name", Value(engine.translate(key.asText()))},
        {"value", Value(markText(value))},
        {"origName", Value(key.asText())},
        {"origValue", value},
    }));
  }
  ValueMap prop;
  prop.set("cardId", Value(id));
  prop.set("virtId", Value(virt_id));
  prop.set("name", Value(name));
  // A clone does not take over the package, so the key is absent until one has been set.
  if (package) prop.set("extension", Value(package->extensionName));
  prop.set("number", Value(number));
  prop.set("suit", Value(getSuitString()));
  prop.set("color", Value(std::string(getColorString())));
  prop.set("marks", Value(std::move(markEntries)));
  prop.set("type", Value(static_cast<int>(type)));
  if (std::optional<std::string_view> sub = getSubtypeString()) prop.set("subtype", Value(*sub));
  return Value::map({
      {"uri", Value("SennOvra.Components")},
      {"name", Value("CardItem")},
      {"model", Value::map({
                    {"uri", Value("SennOvra.Models")},
                    {"name", Value("CardModel")},
                    {"prop", Value(std::move(prop))},
                })},
  });
}

}  // namespace qd
