#include "get_json_data.h"

#include <journal.h>
#include <settings.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

ravk::Value get_json_data(const std::string &system) {
    const std::string path = settings::MGZYFILE();
    ravk::Value catalogue;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the sensitive-resource catalogue " + path + ": " +
                                     std::strerror(errno));
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        try {
            catalogue = ravk::parseJson(text);
        } catch (const ravk::Value::parse_error &e) {
            throw std::runtime_error("the sensitive-resource catalogue " + path +
                                     " is not UTF-8 JSON: " + e.what());
        } catch (const ravk::JsonTooDeep &e) {
            throw std::runtime_error("the sensitive-resource catalogue " + path + " holds " +
                                     e.what());
        }
    }
    journal::log("load MGZY json data success.");
    return ravk::at(catalogue, system);
}
