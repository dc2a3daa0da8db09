/*
 * Serialises an evaluated hand by appending JSON text straight to the caller's string; the helpers
 * write one piece each and leave the commas between members to their caller. Append writes the
 * evaluation results first, then runs five sorts on the player's own lists, restoring them from
 * saved copies around each. The layoff comes last because it can change the best melds, so what is
 * written before it shows the hand as evaluated.
 */
#include "hand/HandReport.h"

#include "cards/Card.h"
#include "hand/Player.h"

namespace {

// Writes the key and its colon, so a value must follow at once. The key is not escaped and must
// hold no quotes or backslashes.
void AppendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

// Card ids are letters and digits only, so they need no escaping.
void AppendId(std::string& out, const Card* card) {
    out += '"';
    out += card->CardID;
    out += '"';
}

// The comma goes before each item but the first, which leaves no trailing comma; an empty view
// gives "[]".
void AppendIds(std::string& out, CardView cards) {
    out += '[';
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendId(out, cards[i]);
    }
    out += ']';
}

void AppendInt(std::string& out, const char* key, int value) {
    AppendKey(out, key);
    out += std::to_string(value);
}

void AppendBool(std::string& out, const char* key, bool value) {
    AppendKey(out, key);
    out += value ? "true" : "false";
}

// Melds are written as indexes into multiList, not as cards, so a reader has to look them up in
// the "multiList" array of the same report.
void AppendPlay(std::string& out, const PlayCards& play) {
    out += '{';
    AppendKey(out, "melds");
    out += '[';
    for (std::size_t i = 0; i < play.melds.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += std::to_string(play.melds[i]);
    }
    out += "],";
    AppendInt(out, "numCards", play.numCards);
    out += ',';
    AppendInt(out, "unusedCards", play.unusedCards);
    out += ',';
    AppendInt(out, "deadwood", play.deadwood);
    out += ',';
    AppendInt(out, "numJokers", play.numJokers);
    out += '}';
}

// Looks the indexes up in multiList at the time of the call and writes the cards themselves, so it
// shows groups as they stand after a layoff. Each index must be a valid position in multiList.
void AppendBestMelds(std::string& out, const Player& player) {
    out += '[';
    bool first = true;
    for (int index : player.bestPlayCards.melds) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendIds(out, player.multiList[static_cast<std::size_t>(index)]);
    }
    out += ']';
}

}  // namespace

void HandReport::Append(std::string& out, Player& player, const CardList& layoff, bool withLayoff) {
    out += '{';
    AppendKey(out, "handPlayerAux");
    AppendIds(out, player.handPlayerAux);

    out += ',';
    AppendKey(out, "multiList");
    out += '[';
    for (std::size_t i = 0; i < player.multiList.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendIds(out, player.multiList[i]);
    }
    out += ']';

    out += ',';
    AppendKey(out, "playCards");
    out += '[';
    for (std::size_t i = 0; i < player.playCards.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendPlay(out, player.playCards[i]);
    }
    out += ']';

    out += ',';
    AppendKey(out, "bestPlayCards");
    AppendPlay(out, player.bestPlayCards);
    out += ',';
    AppendInt(out, "handPoints", player.handPoints);
    out += ',';
    AppendBool(out, "IsRunColor", player.IsRunColor);
    out += ',';
    AppendBool(out, "IsMenosDiez", player.IsMenosDiez);
    out += ',';
    AppendBool(out, "IsKnock", player.IsKnock);
    out += ',';
    AppendInt(out, "GetDeadwood", player.GetDeadwood());

    out += ',';
    AppendKey(out, "GetCardCloseGame");
    // A hand without a close card still gets the key, with a JSON null as its value.
    if (const Card* card = player.GetCardCloseGame()) {
        AppendId(out, card);
    } else {
        out += "null";
    }

    out += ',';
    AppendKey(out, "GetListOfDeadwoodCards");
    AppendIds(out, player.GetListOfDeadwoodCards());

    // Each sort starts from the hand as the evaluation left it.
    savedHand_.assign(player.handPlayer.begin(), player.handPlayer.end());
    // Both lists are saved because a sort works on the player itself. Assigning into the members
    // reuses the room they already have from earlier hands.
    savedAux_.assign(player.handPlayerAux.begin(), player.handPlayerAux.end());
    struct SortKind {
        const char* key;
        void (*apply)(Player&);
    };
    // Lambdas without captures convert to plain function pointers, so the table can be built at
    // compile time. The order here is the order of the keys in the output.
    static constexpr SortKind kSorts[] = {
        {"rank", [](Player& p) { p.SortByRank(); }},
        {"suit", [](Player& p) { p.SortBySuit(); }},
        {"melds_rank", [](Player& p) { p.SortByMelds(true, false); }},
        {"melds_suit", [](Player& p) { p.SortByMelds(false, true); }},
        {"melds_none", [](Player& p) { p.SortByMelds(false, false); }},
    };
    out += ',';
    AppendKey(out, "sorted");
    out += '{';
    bool first = true;
    for (const SortKind& sort : kSorts) {
        if (!first) {
            out += ',';
        }
        first = false;
        player.handPlayer.assign(savedHand_.begin(), savedHand_.end());
        player.handPlayerAux.assign(savedAux_.begin(), savedAux_.end());
        sort.apply(player);
        AppendKey(out, sort.key);
        AppendIds(out, player.handPlayer);
    }
    out += '}';
    // Undoes the last sort, so the layoff below and the caller find the evaluated order again.
    player.handPlayer.assign(savedHand_.begin(), savedHand_.end());
    player.handPlayerAux.assign(savedAux_.begin(), savedAux_.end());

    // Without a layoff both keys are absent; with one but no cards offered, "layoff" is an empty
    // array.
    if (withLayoff) {
        out += ',';
        AppendKey(out, "layoff");
        out += '[';
        for (std::size_t i = 0; i < layoff.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Offers the cards one by one in list order, and entry i answers for layoff[i]. The
            // order matters, since a card taken earlier can change the melds that a later one is
            // tried against.
            out += player.CardCanCombineWithClosePlay(layoff[i]) ? "true" : "false";
        }
        out += ']';
        out += ',';
        AppendKey(out, "bestMeldsAfterLayoff");
        // Must follow the loop above, so that it reports the melds with every offer already made.
        AppendBestMelds(out, player);
    }
    out += '}';
}
