#pragma once
// The plant database definition and the demo plant, as shipped inside the program.

#include "db/database.h"

namespace db {

// Creates every table, index and sequence of the plant database; safe to run again on a plant
// database (what exists is kept).
void createPlantSchema(TDatabase& database);

// Loads the demo plant for a workstation (its peripheral rows are filed under that name).
// Refuses, with a DatabaseError, a database that already holds a plant.
void loadDemoPlant(TDatabase& database, const QString& workstation);

// The computer's name as the station knows a workstation: at most 15 characters, ASCII letters in
// upper case. The demo is loaded for it when no name is given.
QString defaultWorkstationName();

} // namespace db
