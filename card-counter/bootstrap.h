// The card-counter add-on's start-up on the client: its hooks on the card
// game's client classes, which capture the game's cards, keep the viewer's
// draw-pile order and send the front-end's extra feedback commands, and the
// routing of a skin package's settings page to the add-on's own page.
#pragma once

namespace qd {

struct ClientClass;

namespace counter {

// Installs the hooks on the card game's client class (`client`, else the
// ruleset's), on the client class of every registered board game and on the
// class of the current client object, each once; routes the settings pages
// of the packages installed so far. Running it again adds nothing.
void bootstrap();
void bootstrap(const ClientClass& client);
// Installs the hooks on one class; false when the class is absent, has
// them already, or keeps no draw pile.
bool installOn(const ClientClass* klass);

}  // namespace counter
}  // namespace qd
