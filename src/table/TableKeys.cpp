/*
 * Samples the table's keys through GetKeyDown into plain flags, leaving it to the caller to decide
 * what each press does.
 */
#include "table/TableKeys.h"

TableKeys TableKeys::Read(const InputState& input) {
    TableKeys keys;
    keys.drawStock = input.GetKeyDown(Key::S);
    keys.takePile = input.GetKeyDown(Key::D);
    keys.knock = input.GetKeyDown(Key::K);
    keys.menosDiez = input.GetKeyDown(Key::M);
    keys.runColor = input.GetKeyDown(Key::T);
    keys.proceed = input.GetKeyDown(Key::C);
    keys.enter = input.GetKeyDown(Key::Enter);
    return keys;
}
