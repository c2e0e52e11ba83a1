// Names the application binds at load. Several are never called here, yet a
// platform without one of them must not start the tool: referencing each
// address makes the dynamic loader resolve them all when the library loads
// (-z now), so a missing one fails the load with its name.
#include <excelsub.h>
#include <get_json_data.h>
#include <interfaces.h>
#include <journal.h>
#include <settings.h>

namespace {

template <class F> const void *address(F f) {
    return reinterpret_cast<const void *>(f);
}

} // namespace

extern const void *const wardenapp_bound_names[];
[[gnu::used]] const void *const wardenapp_bound_names[] = {
    address(&interfaces::ravk_get_software_list),
    address(&interfaces::ravk_softname_check_format),
    address(&interfaces::ravk_protect_dir_format_check),
    address(&interfaces::ravk_generate_json_file),
    address(&interfaces::ravk_mgzylabel_add_make),
    address(&interfaces::ravk_get_software_name),
    address(&interfaces::ravk_prevent_kill_token_rmfile),
    address(&interfaces::ravk_system_version),
    address(&journal::log),
    address(&journal::errorlog),
    address(&settings::LOGFILE),
    address(&settings::ENCODING),
    address(&settings::POLICYPATH),
    address(&settings::JSONFILE),
    address(&settings::MGZYFILE),
    address(&settings::EXCELFILE),
    address(&settings::TVMAKEFILE),
    address(&settings::PLMAKEFILE),
    address(&settings::KSMAKEFILE),
    address(&settings::KSMAKEFILE_SERVER),
    address(&settings::VERSION),
    address(&get_json_data),
};

// The workbook reader's class: bound by one of its member functions.
[[gnu::used]] extern const auto wardenapp_bound_excelsub = &ExcelSub::excel_output;
