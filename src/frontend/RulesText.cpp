/*
 * Holds the text of the rules screen in Spanish and English, as ordered sections of a heading and
 * its paragraphs, plus a title for each language. Sections and Title choose by a flag and hand out
 * references to constant data that is built on first use and lasts until the program ends.
 * RulesController asks for both languages while it builds its columns and has the paragraphs
 * wrapped itself, so the text carries no line breaks.
 */
#include "frontend/RulesText.h"

namespace {

// Sections appear on screen in this order; in each, the first string is the heading and the inner
// braces hold the paragraphs. Neighbouring literals join with nothing between them, so a piece
// that continues on the next line ends in a space, and a comma is what starts a new paragraph.
// Leaving out a comma would silently merge two paragraphs, and leaving out a space would run two
// words together.
const std::vector<RulesText::Section>& SpanishSections() {
    // A static inside a function is constructed once, on the first call, and C++ guards that
    // against two threads arriving together. The wide and the narrow column therefore read the
    // same strings. The accented letters sit in ordinary narrow literals, so their bytes depend on
    // the encoding the file is saved and compiled in; keep that encoding when editing.
    static const std::vector<RulesText::Section> kSections = {
        {"La baraja",
         {"Se juega con la baraja española: oros, copas, espadas y bastos.",
          "Con 48 cartas cada palo va del 1 al 12. Con 40 cartas no hay ochos ni nueves: cada "
          "palo tiene del 1 al 7, la sota (10), el caballo (11) y el rey (12), y en las "
          "escaleras el 7 va seguido de la sota.",
          "Valor de las cartas que quedan sin combinar: su número, salvo la sota, el caballo y el "
          "rey (10, 11 y 12), que valen 10. Un comodín vale 25 puntos."}},
        {"Comodines",
         {"En las opciones se elige entre jugar sin comodines, con el as de oros como comodín "
          "(entonces solo sirve como comodín y vale 25) o con dos comodines añadidos a la "
          "baraja (42 o 50 cartas).",
          "Un comodín sustituye a la carta que falta en una combinación."}},
        {"El reparto",
         {"Cada jugador recibe siete cartas. El reparto se alterna entre los dos jugadores en "
          "cada mano: quien no reparte recibe primero y empieza a jugar.",
          "Después se pone una carta boca arriba, que abre el montón de descartes; las demás "
          "cartas forman el mazo, boca abajo."}},
        {"El turno",
         {"En su turno cada jugador roba una carta, del mazo o la de arriba del montón de "
          "descartes, y después descarta una carta de su mano en el montón.",
          "Cuando el mazo se acaba, las cartas del montón de descartes se barajan y forman un "
          "mazo nuevo (botón Barajar)."}},
        {"Las combinaciones",
         {"Escalera: tres o más cartas seguidas del mismo palo, por ejemplo 4, 5 y 6 de copas. "
          "El as solo va antes del 2: después del 12 no se vuelve a empezar.",
          "Trío: tres o más cartas del mismo número, por ejemplo tres cincos.",
          "Los comodines pueden completar tríos y escaleras. En una escalera un comodín ocupa "
          "un hueco o va por encima de la carta más alta, nunca por debajo de la más baja. Una "
          "carta con dos comodines ya forma una escalera.",
          "Cada carta solo puede estar en una combinación. El juego busca por ti la mejor "
          "manera de combinar tu mano: la que deja menos puntos sin combinar."}},
        {"Los cierres",
         {"Nadie puede cerrar hasta que los dos jugadores hayan descartado al menos una vez en "
          "la mano. Se puede cerrar al empezar el turno, con siete cartas, o después de robar, "
          "con ocho; en ese caso la carta sin combinar más alta se deja boca abajo en el "
          "montón y no cuenta.",
          "Cierre: quedan sin combinar entre 1 punto y el límite de cierre elegido en las "
          "opciones (de 3 a 5). Con la regla de seis cartas hacen falta al menos seis cartas "
          "combinadas.",
          "-10: las siete cartas están combinadas y no queda ningún punto.",
          "Tolvená: las siete cartas forman una sola escalera del mismo palo, con o sin "
          "comodines.",
          "El botón del cierre aparece solo cuando tu mano lo permite."}},
        {"Colocar cartas",
         {"Después de un Cierre se descubren las dos manos y quien no ha cerrado puede colocar "
          "sus cartas sin combinar en las combinaciones del que cerró: una carta del mismo "
          "número en un trío, o una carta del mismo palo que alargue una escalera por "
          "cualquiera de sus extremos. Las cartas colocadas ya no cuentan.",
          "Contra la máquina tocas las cartas que quieres colocar y pulsas Continuar cuando "
          "terminas; cuando cierras tú, la máquina coloca las suyas sola.",
          "Después de un -10 o de una Tolvená no se colocan cartas."}},
        {"La puntuación",
         {"Al final de cada mano cada jugador suma los puntos de sus cartas sin combinar.",
          "Cierre: el que cierra suma sus puntos sin combinar, y el otro los suyos.",
          "-10: el que cierra resta 10 puntos; el otro suma sus puntos sin combinar.",
          "Tolvená con un comodín: el que cierra resta 50; con dos comodines resta 25; el otro "
          "suma sus puntos sin combinar.",
          "Tolvená sin comodines: el que cierra no suma nada y el otro suma 101 puntos."}},
        {"El final de la partida",
         {"Los puntos se acumulan mano tras mano. Quien pasa de 100 puntos pierde la partida y "
          "quien baja de -100 la gana.",
          "Los puntos y las partidas ganadas se guardan: una partida sin terminar sigue la "
          "próxima vez que abres el juego."}},
        {"Opciones y juego en línea",
         {"En las opciones eliges el tamaño de la baraja, los comodines, el límite de cierre, "
          "la regla de seis cartas, el nivel de la máquina (Básica, Normal, Difícil, Muy "
          "difícil, Extrema), la velocidad de las cartas, el orden de la mano y el sonido.",
          "En línea se juega con 48 cartas, dos comodines, límite de cierre 5 y la regla de "
          "seis cartas, y cada turno dura como mucho 60 segundos.",
          "Con el orden libre colocas tú las cartas de tu mano arrastrándolas."}},
        {"El teclado",
         {"En los menús, Tab y Mayús+Tab pasan de un control a otro, las flechas arriba y "
          "abajo recorren una columna, izquierda y derecha pasan de una opción a otra de un "
          "grupo o mueven un deslizador, e Intro o Espacio lo pulsa. Aquí las flechas, Re Pág, "
          "Av Pág, Inicio y Fin desplazan el texto. Escape abre el diálogo para salir; mientras "
          "se ve, las teclas solo llegan a él.",
          "En la mesa, las flechas izquierda y derecha eligen una carta de tu mano y Espacio la "
          "juega (la descarta o la coloca). S roba del mazo, o lo rehace con el montón cuando "
          "está vacío, y D toma la carta de arriba del montón. K cierra, M cierra con -10, T "
          "hace la Tolvená, y C o Intro continúa."}},
    };
    return kSections;
}

const std::vector<RulesText::Section>& EnglishSections() {
    // The numbers are typed into the prose, not read from settings: the knock limit of 3 to 5
    // repeats kCloseMin and kCloseMax of OptionsController, and changing those leaves this text as
    // it was. They also have to agree among themselves. Four suits of 12 make 48 cards and four of
    // 10 make 40, so two jokers give 50 and 42. The 101 points of a jokerless Tolvena take a score
    // of 0 past 100 and lose the match, while a score of -20 becomes 81 and plays on.
    static const std::vector<RulesText::Section> kSections = {
        {"The deck",
         {"Tolvena is played with the Spanish deck: oros (coins), copas (cups), espadas "
          "(swords) and bastos (clubs).",
          "With 48 cards each suit runs from 1 to 12. With 40 cards there are no eights or "
          "nines: each suit has 1 to 7, the jack (10), the knight (11) and the king (12), and "
          "in a run the 7 is followed by the jack.",
          "Points of a card left unmelded: its number, except the jack, the knight and the king "
          "(10, 11 and 12), which are worth 10. A joker is "
          "worth 25 points."}},
        {"Jokers",
         {"In the options you play without jokers, with the ace of oros as a joker (it then "
          "only counts as a joker and is worth 25), or with two jokers added to the deck (42 "
          "or 50 cards).",
          "A joker stands in for the missing card of a meld."}},
        {"Dealing",
         {"Each player is dealt seven cards. The deal alternates between the two players from "
          "round to round: the player who does not deal receives first and plays first.",
          "One card is then turned face up to start the discard pile; the other cards form "
          "the stock, face down."}},
        {"A turn",
         {"On your turn you draw one card, from the stock or the top of the discard pile, and "
          "then discard one card from your hand onto the pile.",
          "When the stock runs out, the discard pile is shuffled into a new stock (Shuffle "
          "button)."}},
        {"Melds",
         {"Run: three or more consecutive cards of one suit, for example the 4, 5 and 6 of "
          "copas. The ace only comes before the 2: a run does not go round from 12 to 1.",
          "Set: three or more cards of the same number, for example three fives.",
          "Jokers can complete sets and runs. In a run a joker fills a gap or goes above the "
          "highest card, never below the lowest one. One card with two jokers already makes a "
          "run.",
          "Each card belongs to one meld only. The game finds the best way to meld your hand "
          "for you: the one that leaves the fewest points unmelded."}},
        {"Closing a round",
         {"Nobody may close until both players have discarded at least once in the round. You "
          "may close at the start of your turn, with seven cards, or after drawing, with "
          "eight; then your highest unmelded card is laid face down on the pile and does not "
          "count.",
          "Knock: from 1 point up to the knock limit chosen in the options (3 to 5) is left "
          "unmelded. With the six-card rule at least six cards must be melded.",
          "-10: all seven cards are melded and no point is left.",
          "Tolvena: all seven cards form a single run of one suit, with or without jokers.",
          "The button of a close appears only when your hand allows it."}},
        {"Laying off",
         {"After a knock both hands are shown, and the player who did not close may lay off "
          "unmelded cards onto the closer's melds: a card of the same number onto a set, or a "
          "card of the same suit that extends a run at either end. Cards laid off no longer "
          "count.",
          "Against the computer you touch the cards you want to lay off and press Continue "
          "when you are done; when you knock, the computer lays off its own cards.",
          "There is no laying off after a -10 or a Tolvena close."}},
        {"Scoring",
         {"At the end of each round each player scores the points of his unmelded cards.",
          "Knock: the closer scores his unmelded points and the other player his own.",
          "-10: the closer takes off 10 points; the other player scores his unmelded points.",
          "Tolvena with one joker: the closer takes off 50; with two jokers he takes off 25; "
          "the other player scores his unmelded points.",
          "Tolvena without jokers: the closer scores nothing and the other player scores 101 "
          "points."}},
        {"End of the match",
         {"Points add up from round to round. A player who goes above 100 points loses the "
          "match, and a player who goes below -100 wins it.",
          "Points and matches won are saved: an unfinished match goes on the next time you "
          "open the game."}},
        {"Options and online play",
         {"In the options you choose the deck size, the jokers, the knock limit, the six-card "
          "rule, the computer's level (Basic, Normal, Hard, Very hard, Extreme), the card "
          "speed, the order of your hand and the sound.",
          "Online matches use 48 cards, two jokers, a knock limit of 5 and the six-card rule, "
          "and each turn lasts at most 60 seconds.",
          "With the free order you arrange your hand yourself by dragging the cards."}},
        {"The keyboard",
         {"In the menus, Tab and Shift+Tab move from one control to the next, Up and Down move "
          "within a column, Left and Right move between the choices of a group or move a "
          "slider, and Enter or Space presses it. Here the arrows, Page Up, Page Down, Home and "
          "End scroll the text. Escape opens the dialog to leave; while it shows, the keys "
          "reach only the dialog.",
          "At the table, Left and Right choose a card of your hand and Space plays it (discards "
          "it or lays it off). S draws from the stock, or rebuilds it from the discard pile when "
          "it is empty, and D takes the top card of the pile. K knocks, M closes with -10, T "
          "makes the Tolvena close, and C or Enter continues."}},
    };
    // The keyboard section describes keys that are handled elsewhere. RulesController::HandleInput
    // answers Up, Down, Page Up, Page Down, Home and End, and its Update returns early while the
    // dialog shows, so a change to either has to be repeated in the text of both languages.
    return kSections;
}

}  // namespace

// RulesController::Awake gets here four times, twice for each language: the first call for a
// language fills its list and the second returns the same one. Longer text needs no change to the
// scrolling, since the column's height is summed from its lines.
const std::vector<RulesText::Section>& RulesText::Sections(bool spanish) {
    // Both branches are lvalues of the same type, so the conditional yields the list itself and no
    // copy. Only the chosen language's function runs, so this call does not build the other list.
    return spanish ? SpanishSections() : EnglishSections();
}

// RulesController calls this twice: with true in Awake, when the language is not yet known, and
// with the stored language in Start, so the Spanish title there is only a starting value.
const std::string& RulesText::Title(bool spanish) {
    // Unlike the section lists, both titles are constructed on the first call, whichever language
    // it asks for.
    static const std::string kSpanish = "Reglas de Tolvena";
    static const std::string kEnglish = "Tolvena rules";
    // Both operands have to stay named strings. With a plain literal in one branch the result
    // would be a temporary, and the returned reference would outlive it.
    return spanish ? kSpanish : kEnglish;
}
