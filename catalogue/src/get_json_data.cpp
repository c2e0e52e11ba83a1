/*
 * Parses the catalogue file afresh on every call and returns one platform's entry.
 */
#include "get_json_data.h"

#include <journal.h>
#include <settings.h>

#include <ravk/jsonfile.h>

ravk::Value get_json_data(const std::string &system) {
    const ravk::Value catalogue = ravk::readJsonFile(settings::MGZYFILE());
    journal::log("load MGZY json data success.");
    return ravk::at(catalogue, system);
}
