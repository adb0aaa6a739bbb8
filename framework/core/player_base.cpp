// PlayerBase: marks with their reading rules, synced properties by name and
// the base layer of the player snapshot.
#include "framework/core/player_base.h"

#include <fmt/format.h>

#include "framework/core/codec.h"
#include "framework/core/room_base.h"
#include "framework/core/seat_array.h"

namespace qd {

namespace {

// Keeps one seat's marks and synced properties and moves both through snapshots. Mark writes made
// here pass through setMark, which drops zeros and records variant heads, so that hasMark can
// often replace its walk over the marks with one lookup. Properties are read and written by name,
// and writeProperty serves both the checking and the storing pass. Restoring runs in two steps:
// readSnapshot checks everything into a separate layer, then applySnapshot moves that layer into
// the player.
constexpr std::array<std::string_view, 2> kBasePropertyKeys = {"seat", "role"};

bool isZero(const Value& v) { return v.isNumeric() && v.asNumber() == 0; }

// How marks and banners are read: lists and maps as one-level copies, live
// objects and plain values as they are.
Value readStored(const Value& v) { return v.isList() || v.isMap() ? v.copy() : v; }

[[noreturn]] void malformed(int64_t id, std::string_view what) {
  throw Error(fmt::format("malformed snapshot of player {}: {}", id, what));
}

// Whether `rest`, the part of a mark name after the name looked for (it
// begins with "-"), holds one of the suffixes as whole "-"-separated pieces:
// "-turn" is in "-x-turn" and "-turn-x", not in "-turnover". Only the rest is
// searched, so a name that itself ends in a suffix ("A-turn") does not find
// "A-turn-x".
bool holdsWholeSuffix(std::string_view rest, std::span<const std::string_view> suffixes) {
  for (std::string_view suffix : suffixes) {
    // An empty suffix would match at every position, so it is passed over.
    if (suffix.empty()) continue;
    for (size_t at = rest.find(suffix); at != std::string_view::npos;
         at = rest.find(suffix, at + 1)) {
      const size_t end = at + suffix.size();
      // A suffix without its own leading "-" must follow one. Since `rest` begins with "-", such a
      // match cannot be at 0, which keeps `at - 1` in range.
      const bool startsPiece = suffix.front() == '-' || rest[at - 1] == '-';
      if (startsPiece && (end == rest.size() || rest[end] == '-')) return true;
    }
  }
  return false;
}

}  // namespace

std::span<const std::string_view> PlayerBase::property_keys() const { return kBasePropertyKeys; }

Value PlayerBase::property(std::string_view key) const {
  if (key == "seat") return Value(seat_);
  if (key == "role") return Value(role_);
  return Value();
}

bool PlayerBase::writeProperty(std::string_view key, const Value& value, PropertyWrite write) {
  if (key == "seat") {
    int64_t n = value.asInt();
    // 0 is accepted because it is the seat number before seats are arranged.
    if (n < 0 || n > kMaxSeats) throw Error(fmt::format("seat {} out of range", n));
    if (write == PropertyWrite::Store) seat_ = static_cast<int>(n);
    return true;
  }
  if (key == "role") {
    const std::string& text = value.asText();
    if (write == PropertyWrite::Store) role_ = text;
    return true;
  }
  return false;
}

void PlayerBase::addMark(std::string_view name, int64_t count) {
  const Value* old = mark_.find(name);
  if (old && !old->isNumeric())
    throw Error(fmt::format("mark {} is not a number (it is {})", name, kindName(old->kind())));
  // Integer marks stay integers and other numbers stay floating. An absent mark counts as integer
  // 0, so adding 2 stores 2; taking 5 from a mark of 2 gives -3, which is raised to 0 and thereby
  // removes the mark.
  if (!old || old->isInt()) {
    int64_t next = (old ? old->asInt() : 0) + count;
    setMark(name, Value(next < 0 ? int64_t{0} : next));
  } else {
    double next = old->asNumber() + static_cast<double>(count);
    setMark(name, Value(next < 0 ? 0.0 : next));
  }
}

void PlayerBase::removeMark(std::string_view name, int64_t count) { addMark(name, -count); }

void PlayerBase::setMark(std::string_view name, Value value) {
  // Zero becomes nil, which removes the mark when it is set. A stored number is therefore never 0
  // when it came this way.
  if (isZero(value)) value = Value();
  // Must accompany every stored name: a head missing from the summary would make hasMark skip the
  // walk and miss the variant.
  if (!value.isNil()) noteVariantHead(name);
  mark_.set(name, std::move(value));
}

uint64_t PlayerBase::variantHeadBit(std::string_view head) {
  // FNV-1a inline: heads are a few bytes, and every mark question asks.
  uint64_t h = 14695981039346656037ull;
  for (char c : head) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  // The top six bits of the hash, 0 to 63, choose the bit. Two heads may share one, which only
  // makes the answer "may hold" more often.
  return uint64_t{1} << (h >> 58);
}

void PlayerBase::noteVariantHead(std::string_view markName) {
  const size_t dash = markName.find('-');
  // The head ends at the first "-", so "x-a-turn" is noted under "x". Names without "-" are
  // nobody's variant and leave the summary alone.
  if (dash != std::string_view::npos) variantHeads_ |= variantHeadBit(markName.substr(0, dash));
}

bool PlayerBase::mayHoldVariantOf(std::string_view name) const {
  if (variantHeads_ == 0) return false;
  // A name holding "-" has variants whose head is only part of it.
  if (name.find('-') != std::string_view::npos) return variantHeads_ != 0;
  // A clear bit proves that no variant was stored; a set one proves nothing, and the caller has to
  // walk the marks.
  return (variantHeads_ & variantHeadBit(name)) != 0;
}

Value PlayerBase::getMark(std::string_view name) const {
  const Value* v = mark_.find(name);
  if (!v || !v->truthy()) return Value(0);
  return readStored(*v);
}

Value PlayerBase::getTableMark(std::string_view name) const {
  const Value* v = mark_.find(name);
  // The copy lets a caller change the outer list or map without touching the stored mark.
  if (v && (v->isList() || v->isMap())) return v->copy();
  return Value::list();
}

std::vector<std::string> PlayerBase::getMarkNames() const {
  std::vector<std::string> names;
  names.reserve(mark_.size());
  for (const auto& [key, value] : mark_) names.push_back(key.toString());
  return names;
}

std::optional<PlayerBase::FoundMark> PlayerBase::hasMark(
    std::string_view name, std::span<const std::string_view> suffixes) const {
  // With no variant possible, only the exact name can match and one lookup settles it. Otherwise
  // the walk is needed even when the exact mark exists, since a variant set earlier comes first.
  if (!mayHoldVariantOf(name)) {
    const Value* exact = mark_.find(name);
    if (!exact) return std::nullopt;
    return FoundMark{readStored(*exact), std::string(name)};
  }
  for (const auto& [key, value] : mark_) {
    if (!key.isText()) continue;
    std::string_view markName = key.asText();
    if (isMarkOrVariant(markName, name, suffixes))
      return FoundMark{readStored(value), std::string(markName)};
  }
  return std::nullopt;
}

bool PlayerBase::isMarkOrVariant(std::string_view markName, std::string_view name,
                                 std::span<const std::string_view> suffixes) {
  if (markName == name) return true;
  // The "-" right after the name keeps "ab-turn" from counting as a variant of "a". For "a" and
  // "a-x-turn" the part searched is "-x-turn".
  return markName.size() > name.size() && markName.starts_with(name) &&
         markName[name.size()] == '-' && holdsWholeSuffix(markName.substr(name.size()), suffixes);
}

Value PlayerBase::serialize(const CborObjectWriter& writer) const {
  ValueMap properties;
  // property_keys and property are virtual, so the keys of a derived class are written here too,
  // provided it lists them.
  for (std::string_view key : property_keys())
    if (propertyInSnapshot(key)) properties.set(key, property(key));
  ValueMap marks;
  marks.reserve(mark_.size());
  for (const auto& [key, value] : mark_)
    if (!key.isText() || markInSnapshot(key.asText())) marks.set(key, value);
  return Value::map({
      {"properties", Value(std::move(properties))},
      {"mark", Value::bytes(encodeCbor(Value(std::move(marks)), writer))},
  });
}

bool PlayerBase::markInSnapshot(std::string_view) const { return true; }

bool PlayerBase::propertyInSnapshot(std::string_view) const { return true; }

std::unique_ptr<PlayerBase::SnapshotLayer> PlayerBase::readSnapshot(const Value& snapshot,
                                                                    const RoomBase& room) {
  auto layer = std::make_unique<SnapshotLayer>();
  readBaseLayer(snapshot, room, *layer);
  return layer;
}

void PlayerBase::readBaseLayer(const Value& snapshot, const RoomBase& room, SnapshotLayer& into) {
  if (!snapshot.isMap()) malformed(id(), "not a map");
  Value properties = snapshot.get("properties");
  Value markData = snapshot.get("mark");
  if (!properties.isMap()) malformed(id(), "properties are not a map");
  if (!markData.isText()) malformed(id(), "marks are not CBOR bytes");

  // Marks are nested as encoded bytes, and the room decodes them because live objects among them
  // have to be resolved against it.
  Value marks = room.decodeSnapshotData(markData.asText(), fmt::format("marks of player {}", id()));
  if (!marks.isMap()) malformed(id(), "marks are not a map");
  for (const auto& [key, value] : marks.asMap()) {
    if (!key.isText()) malformed(id(), fmt::format("mark name {} is not a text", key.toString()));
    into.marks.set(key, value);
  }

  for (const auto& [key, value] : properties.asMap()) {
    if (!key.isText())
      malformed(id(), fmt::format("property name {} is not a text", key.toString()));
    bool known = false;
    std::string error;
    try {
      // Check runs the same conversions as Store without setting the field, so a bad value is
      // found while the player is still unchanged.
      known = writeProperty(key.asText(), value, PropertyWrite::Check);
    } catch (const Error& e) {
      error = e.what();
    }
    // Reports the conversion error again with the player's id and the property's name.
    if (!error.empty()) malformed(id(), fmt::format("property {}: {}", key.asText(), error));
    if (!known) malformed(id(), "unknown property " + key.asText());
    into.properties.emplace_back(key.asText(), value);
  }
}

void PlayerBase::applySnapshot(SnapshotLayer& layer) {
  // Each value already passed the Check pass in readBaseLayer, so the result needs no second look.
  for (const auto& [key, value] : layer.properties)
    (void)writeProperty(key, value, PropertyWrite::Store);
  // Replaces all marks at once and empties the layer's, so a layer can be applied only once.
  mark_ = std::move(layer.marks);
  // The marks did not come through setMark, so the summary is rebuilt from their names; this also
  // sheds bits left by marks removed earlier.
  variantHeads_ = 0;
  for (const auto& [key, value] : mark_)
    if (key.isText()) noteVariantHead(key.asText());
}

void PlayerBase::deserialize(const Value& snapshot, const RoomBase& room) {
  // Anything malformed raises here, before applySnapshot changes the first field.
  std::unique_ptr<SnapshotLayer> layer = readSnapshot(snapshot, room);
  applySnapshot(*layer);
}

std::string PlayerBase::toString() const { return fmt::format("player {}", id()); }

bool PlayerBase::holdsSkill(const Skill&) const { return false; }

}  // namespace qd
