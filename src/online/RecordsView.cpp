/*
 * Fills and shows the rating, last matches and leaderboard on objects that the constructor looks
 * up once in the scene. The Set methods only write label text, whether or not the labels are
 * visible. Visibility belongs to Update for the lobby part and to ShowBoard for the panel, and
 * boardOpen_ links the two so that they are not shown together. Opening or closing the panel
 * therefore takes full effect at the next Update.
 */
#include "online/RecordsView.h"

#include <string>

#include "online/MultiplayerSceneTemplates.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

namespace T = MultiplayerSceneTemplates;

// Names longer than the leaderboard's column are cut, on a character boundary.
constexpr std::size_t kNameColumnCharacters = 16;

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), and cuts where the
// first character too many begins. With a limit of 2, "Ñandú" counts Ñ (two bytes) and a, then
// stops at n and gives "Ña…". A name of exactly the limit stays whole.
std::string Cut(const std::string& name, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if ((byte & 0xC0) != 0x80 && count++ == characters) {
            return name.substr(0, i) + "…";
        }
    }
    return name;
}

void Show(GameObject* object, bool shown) {
    object->visible = shown;
}

void Write(GameObject* object, const std::string& text) {
    object->Label().text = text;
}

}  // namespace

// The scene must hold every object named here, because the pointers are used directly from then
// on.
RecordsView::RecordsView(Scene& scene, const OnlineTexts& texts) : texts_(texts) {
    auto find = [&scene](std::string_view name) { return scene.Find(name); };
    auto numbered = [&scene](std::string_view name, int i) {
        return scene.Find(std::string(name) + std::to_string(i));
    };
    ratingLabel_ = find(T::RatingLabel);
    lastTitle_ = find(T::LastMatchesTitle);
    for (int i = 0; i < T::LastMatchRows; ++i) {
        lastRows_.push_back(numbered(T::LastMatchRow, i));
    }
    noMatches_ = find(T::NoMatchesLabel);
    boardButton_ = find(T::LeaderboardButton);
    panel_ = find(T::BoardPanel);
    title_ = find(T::BoardTitle);
    for (int i = 0; i < 4; ++i) {
        headings_.push_back(numbered(T::BoardHeading, i));
        // Headings 0 and 2 read as rating, 1 and 3 as matches.
        Write(headings_.back(), i % 2 == 0 ? texts_.RatingHeading() : texts_.MatchesHeading());
    }
    for (int i = 0; i < T::BoardRows; ++i) {
        rows_.push_back({numbered(T::BoardPlace, i), numbered(T::BoardName, i),
                         numbered(T::BoardRating, i), numbered(T::BoardMatches, i)});
    }
    ownPlace_ = find(T::BoardOwnPlace);
    closeButton_ = find(T::BoardCloseButton);
    Write(boardButton_, texts_.LeaderboardCaption());
    Write(title_, texts_.LeaderboardCaption());
    Write(closeButton_, texts_.CloseCaption());
    Write(lastTitle_, texts_.LastMatchesTitle());
    Write(noMatches_, texts_.NoMatchesYet());
    // These calls come last because they walk the rows and headings gathered above. They leave
    // everything hidden until a later Update.
    SetLastMatches({});
    ShowBoard(false);
    Update(false);
}

void RecordsView::SetRating(const OnlineRecords::Rating& rating) {
    // Having a value here is also what lets Update show the lobby part; before the first rating
    // nothing appears.
    rating_ = rating;
    Write(ratingLabel_, texts_.Rating(rating.rating, rating.deviation));
}

void RecordsView::SetLastMatches(const std::vector<OnlineRecords::LastMatch>& matches) {
    // Runs over the rows, not the matches: spare rows are blanked so no older text stays, and
    // matches beyond the last row are dropped.
    for (std::size_t i = 0; i < lastRows_.size(); ++i) {
        std::string text;
        if (i < matches.size()) {
            const OnlineRecords::LastMatch& m = matches[i];
            text = texts_.LastMatch(m.won, Cut(m.opponent, kNameColumnCharacters), m.ending,
                                    m.ownTotal, m.opponentTotal);
        }
        Write(lastRows_[i], text);
    }
    noMatchesYet_ = matches.empty();
}

void RecordsView::OpenBoard() {
    // Clears the previous leaderboard, which would otherwise stand beside the loading text.
    for (const Row& row : rows_) {
        for (GameObject* cell : {row.place, row.name, row.rating, row.matches}) {
            Write(cell, "");
        }
    }
    Write(ownPlace_, texts_.Loading());
    ShowBoard(true);
}

void RecordsView::CloseBoard() {
    ShowBoard(false);
}

// Does not open the panel, so an answer that arrives after the player closed it changes only
// hidden labels.
void RecordsView::SetLeaderboard(const OnlineRecords::Leaderboard& board) {
    std::size_t place = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (i >= board.rows.size()) {
            for (GameObject* cell : {row.place, row.name, row.rating, row.matches}) {
                Write(cell, "");
            }
            continue;
        }
        const OnlineRecords::LeaderboardRow& entry = board.rows[i];
        // Equal ratings share a place.
        if (i == 0 || entry.rating != board.rows[i - 1].rating) {
            // Ratings 1600, 1550, 1550, 1500 get places 1, 2, 2 and 4. This relies on equal
            // ratings being neighbours in the list.
            place = i + 1;
        }
        Write(row.place, std::to_string(place) + ".");
        Write(row.name, Cut(entry.name, kNameColumnCharacters));
        Write(row.rating, std::to_string(entry.rating) + " ± " + std::to_string(entry.deviation));
        Write(row.matches, std::to_string(entry.matches));
    }
    Write(ownPlace_, texts_.OwnPlace(board.ownPlace, board.ownRating));
}

void RecordsView::Update(bool lobby) {
    // Clearing boardOpen_ as the lobby goes makes it come back with its own part instead of the
    // panel.
    if (!lobby && boardOpen_) {
        ShowBoard(false);
    }
    const bool shown = lobby && rating_.has_value() && !boardOpen_;
    Show(ratingLabel_, shown);
    Show(boardButton_, shown);
    Show(lastTitle_, shown);
    for (GameObject* row : lastRows_) {
        Show(row, shown);
    }
    Show(noMatches_, shown && noMatchesYet_);
}

// Apart from its initial value, boardOpen_ is set only here, together with the panel's visibility.
// A new panel object must be added here to appear and vanish with the rest.
void RecordsView::ShowBoard(bool shown) {
    boardOpen_ = shown;
    for (GameObject* object : {panel_, title_, ownPlace_, closeButton_}) {
        Show(object, shown);
    }
    for (GameObject* heading : headings_) {
        Show(heading, shown);
    }
    for (const Row& row : rows_) {
        for (GameObject* cell : {row.place, row.name, row.rating, row.matches}) {
            Show(cell, shown);
        }
    }
}
