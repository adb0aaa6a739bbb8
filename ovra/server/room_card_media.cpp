// The media of a used or played card: its animation on the player and its
// sound, looked up among the package folders once per card name and gender.
#include <string>

#include "framework/core/package_base.h"
#include "framework/host/host_services.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/player.h"
#include "ovra/server/room_media.h"

namespace qd {
namespace {

constexpr std::string_view kPackages = "./packages/";

std::string extensionOf(const Card& card) {
  return card.package ? card.package->extensionName : std::string();
}

// The animation of the name in the card's own package, else in the first
// package folder, in listing order, that has it.
std::optional<std::string> findAnimation(HostServices& host, const Card& card) {
  const std::string tail = "/image/anim/" + card.name;
  std::string path = std::string(kPackages) + extensionOf(card) + tail;
  if (host.exists(path)) return path;
  for (const std::string& folder : host.ls(kPackages)) {
    path = std::string(kPackages) + folder + tail;
    if (host.exists(path)) return path;
  }
  return std::nullopt;
}

// The gendered sound of the name in the card's package; without that file,
// the one of the registered kind of the name.
std::string findSound(HostServices& host, const Card& card, bool male) {
  const std::string voice = male ? "/audio/card/male/" : "/audio/card/female/";
  std::string path = std::string(kPackages) + extensionOf(card) + voice + card.name;
  if (host.exists(path + ".mp3")) return path;
  if (const Card* kind = rulesetEngine().getCardKind(card.name))
    path = std::string(kPackages) + extensionOf(*kind) + voice + kind->name;
  return path;
}

// Equipment sounds are shared by kind of equipment.
std::string_view equipSound(CardSubtype subtype) {
  switch (subtype) {
    case CardSubtype::SubtypeDefensiveRide:
    case CardSubtype::SubtypeOffensiveRide:
      return "./audio/card/common/horse";
    case CardSubtype::SubtypeWeapon:
      return "./audio/card/common/weapon";
    default:
      return "./audio/card/common/armor";
  }
}

}  // namespace

void RoomMedia::playCardEmotionAndSound(const Player& player, const Card& card) {
  if (card.type == CardType::TypeEquip) {
    broadcastPlaySound(equipSound(card.sub_type));
    return;
  }
  const bool male = player.gender() == Gender::Male;
  auto it = cardMedia_.find(card.name);
  if (it == cardMedia_.end())
    it = cardMedia_.emplace(card.name, std::array<CardMediaPaths, 2>{}).first;
  CardMediaPaths& paths = it->second[male ? 0 : 1];
  if (!paths.found) {
    HostServices& host = hostServices();
    paths.animation = findAnimation(host, card);
    paths.sound = findSound(host, card, male);
    paths.found = true;
  }
  if (paths.animation) setEmotion(player, *paths.animation);
  broadcastPlaySound(paths.sound);
}

}  // namespace qd
