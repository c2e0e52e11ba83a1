/*
 * Defines the fixed text from which the policy generator assembles its modules: the kind tables,
 * require-block lines, type-enforcement rule lines, interface calls, file-context lines, a few
 * whole modules and the interface file. Each is a namespace-scope constant built once during
 * static initialisation. A require block is written by concatenation: the opener, then any of the
 * indented class and type lines, then the closer. The whole module te_type calls the three
 * interfaces that if_rules defines, so the two have to be used together.
 */
#include "rulepatterns.h"

namespace rulepatterns {

// Six kind names in a fixed order. Only the last four have an entry in te_rules_policy_class_dict;
// the first two have none there.
const std::vector<std::string> TE_REQUIRE_CLASS_NAME = {"文件",       "目录",     "软链接文件",
                                                        "块设备文件", "内存保护", "字符文件"};

// Maps four of those names to SELinux object classes, and each of the four classes (lnk_file,
// blk_file, memprotect, chr_file) has its own require line below. A key must be spelled exactly as
// in TE_REQUIRE_CLASS_NAME to be found from a name taken from that list.
const ravk::Value te_rules_policy_class_dict = {{"软链接文件", "lnk_file"},
                                                {"块设备文件", "blk_file"},
                                                {"内存保护", "memprotect"},
                                                {"字符文件", "chr_file"}};

// A one-entry list holding the same domain that te_rules_inter_pellora_domtrans_pattern writes as
// its source.
const std::vector<std::string> softmanager_t = {"ravk_softmanager_t"};

// Opens the require block; te_rules_policy_require2 closes it, and every indented class or type
// line below is meant to sit between the two.
const std::string te_rules_policy_require = "require {\n";
const std::string te_rules_policy_require_allfile = "    class file all_file_perms;\n";
const std::string te_rules_policy_require_alldir = "    class dir all_dir_perms;\n";
// The permissions are written out one by one, so the require names each one the rules may use; the
// dir variant adds add_name, remove_name and rmdir to the same list.
const std::string te_rules_policy_require_file_relabel =
    "    class file { ioctl read write create getattr setattr lock relabelfrom relabelto append "
    "unlink link rename execute swapon quotaon mounton };\n";
const std::string te_rules_policy_require_dir_relabel =
    "    class dir { ioctl read write create getattr setattr lock relabelfrom relabelto append "
    "unlink link rename execute swapon quotaon mounton add_name remove_name rmdir };\n";
const std::string te_rules_policy_require_process =
    "    class process { sigkill signal sigstop };\n";
const std::string te_rules_policy_require_lnk_file =
    "    class lnk_file { append create rename setattr unlink write link };\n";
const std::string te_rules_policy_require_blk_file =
    "    class blk_file { create open setattr read write append rename link unlink ioctl lock };\n";
// mmap_zero is the one memprotect permission, governing a mapping at the lowest addresses.
const std::string te_rules_policy_require_memprotect = "    class memprotect { mmap_zero };\n";
const std::string te_rules_policy_require_chr_file =
    "    class chr_file { create setattr write append rename link unlink };\n";
const std::string te_rules_policy_require2 = "} \n";

const std::string te_rules_policy_module = "policy_module(MODULENAME, 1.0.0)\n";
// Unindented, so it declares a new type at top level. te_rules_policy_type and
// te_rules_policy_type_require carry the same line indented for use inside a require block, where
// it only names a type declared elsewhere.
const std::string te_rules_policy_type1 = "type LABEL;\n";
const std::string te_rules_policy_type = "    type LABEL;\n";
const std::string te_rules_policy_type_require = "    type LABEL;\n";
// Class lines for the require block that hold every permission used by the specific file and dir
// allow patterns below, including getattr, relabelfrom and relabelto for the two relabel patterns.
const std::string te_rules_policy_require3 =
    "    class file { open read write ioctl getattr relabelfrom relabelto execute };\n";
const std::string te_rules_policy_require_dir =
    "    class dir { open read write ioctl search getattr relabelfrom relabelto };\n";
const std::string te_rules_policy_allow_file =
    "allow SCONTEXT TCONTEXT:file { open read write ioctl };\n";
// In the policy language "*" stands for every permission of the class, so a rule from this pattern
// grants all file permissions (or, in the next pattern, all dir permissions) between the two
// contexts.
const std::string te_rules_policy_allow_file_all = "allow SCONTEXT TCONTEXT:file *;\n";
const std::string te_rules_policy_allow_dir_all = "allow SCONTEXT TCONTEXT:dir *;\n";
// LIMITS takes the permission list; more than one permission needs its own braces, e.g. "{ read
// getattr }" gives "allow SCONTEXT TCONTEXT:dir { read getattr };".
const std::string te_rules_policy_mgzy_dir = "allow SCONTEXT TCONTEXT:dir LIMITS;\n";
const std::string te_rules_policy_mgzy_file = "allow SCONTEXT TCONTEXT:file LIMITS;\n";
// The general form: with CLASS as chr_file and LIMITS as "{ write }" it gives "allow SCONTEXT
// TCONTEXT:chr_file { write };", and that class then needs its require line, here
// te_rules_policy_require_chr_file.
const std::string te_rules_policy_allow_class_file = "allow SCONTEXT TCONTEXT:CLASS LIMITS;\n";
const std::string te_rules_policy_allow_dir =
    "allow SCONTEXT TCONTEXT:dir { open read write ioctl open search getattr };\n";
const std::string te_rules_policy_allow2 = "allow SCONTEXT TCONTEXT:process { sigkill signal };\n";
const std::string te_rules_policy_file_relabelto_from =
    "allow SCONTEXT TCONTEXT:file { getattr relabelfrom relabelto };\n";
const std::string te_rules_policy_dir_relabelto_from =
    "allow SCONTEXT TCONTEXT:dir { getattr relabelfrom relabelto };\n";
// A banner made of comment lines: a row of "#", a bare "#", the line "#   SENTENCE", then another
// bare "#". It adds no rule.
const std::string te_rules_explanatory_note =
    "\n###################################\n#\n#   SENTENCE\n#\n";

// ravk_files_type is defined in if_rules below, where it gives FILELABEL the attribute
// ravk_file_type through typeattribute.
const std::string te_rules_inter_ravk_files_type = "ravk_files_type(FILELABEL)\n";
const std::string te_rules_inter_ravk_domain_type = "ravk_domain_type(DOMAIN)\n";
// init_system_domain is a reference policy interface that takes the domain and the file type of
// its entry point.
const std::string te_rules_inter_init_system_domain = "init_system_domain(DOMAIN, FILELABEL)\n";
const std::string te_rules_inter_ravk_domtrans_pattern =
    "ravk_domtrans_pattern(DOMAIN, FILELABEL)\n";
// Each domtrans pattern lets a process in the first domain that runs a file of type EXECFILE move
// into DOMAINLABEL. The three patterns differ only in that first domain: the rpm script domain,
// the dpkg script domain or the one listed in softmanager_t.
const std::string te_rules_inter_rpm_domtrans_pattern =
    "domtrans_pattern(rpm_script_t, EXECFILE, DOMAINLABEL)\n";
const std::string te_rules_inter_dpkg_domtrans_pattern =
    "domtrans_pattern(dpkg_script_t, EXECFILE, DOMAINLABEL)\n";
const std::string te_rules_inter_pellora_domtrans_pattern =
    "domtrans_pattern(ravk_softmanager_t, EXECFILE, DOMAINLABEL)\n";

// File-context lines: "--" matches only regular files, "-d" only directories, and no type field
// matches every kind; LABEL becomes the type of a context with user system_u, role object_r and
// level s0.
const std::string fc_file_file_type = "FCPATH\t\t--\tgen_context(system_u:object_r:LABEL,s0)\n";
const std::string fc_file_dir_type = "FCPATH\t\t-d\tgen_context(system_u:object_r:LABEL,s0)\n";
const std::string fc_file_and_dir_type = "FCPATH\t\t\tgen_context(system_u:object_r:LABEL,s0)\n";
// A finished line rather than a pattern, using the type that te_type declares.
const std::string fc_templates_file =
    "/opt/aaaa\t\t--\tgen_context(system_u:object_r:ravk_var_log_t,s0)\n";

// Declares LABEL and marks it permissive, so its denials are logged instead of enforced.
const std::string te_rules_permissive =
    "policy_module(MODULENAME, 1.0.0)\n\ntype LABEL;\npermissive LABEL;\n";
// Declares ravk_var_log_t, gives it the file attribute and lets init_t manage files and dirs of
// that type, all through the interfaces in if_rules, which have to be available when this module
// is built.
const std::string te_type = "policy_module(TEMPLATETYPE, 1.0.0)\n\ntype ravk_var_log_t;\n"
                            "ravk_files_type(ravk_var_log_t)\nravk_manage_var_log(init_t)\n"
                            "ravk_manage_var_log_dir(init_t)\n";
const std::string te_type_test =
    "policy_module(testdemo, 1.0.0)\ntype LABEL;\n\n#files_type(LABEL)\npermissive LABEL;\n";
// Unlike te_rules_permissive, this only requires LABEL, so it makes permissive a type that another
// module already declares; without such a module it does not build.
const std::string te_type_test1 =
    "policy_module(MODULENAME, 1.0.0)\nrequire {\n    type LABEL;\n}\n\npermissive LABEL;\n";

// A sample rule map: a domain, source and target contexts, an object class and the permissions as
// one space-separated string.
const ravk::Value policyte = {{"version", "1.0.0"},     {"type", "sysadm_t"},
                              {"scontext", "sysadm_t"}, {"tcontext", "var_log_t"},
                              {"class", "file"},        {"authority", "write open read"}};

// Three interfaces in the reference policy's interface language.
const std::string if_rules = "########################################\n"
                             "## <summary>\n"
                             "##   Manage system log file\n"
                             "## </summary>\n"
                             "## <param name=\"domain\">\n"
                             "##  <summary>\n"
                             "##  Domain allowed access.\n"
                             "##  </summary>\n"
                             "## </param>\n"
                             "#\n"
                             "interface(`ravk_manage_var_log',`\n"
                             "    gen_require(`\n"
                             "        type ravk_var_log_t;\n"
                             "    ')\n"
                             "\n"
                             "    allow $1 ravk_var_log_t:file manage_file_perms;\n"
                             "')\n"
                             "########################################\n"
                             "## <summary>\n"
                             "##   Manage system log file\n"
                             "## </summary>\n"
                             "## <param name=\"domain\">\n"
                             "##  <summary>\n"
                             "##  Domain allowed access.\n"
                             "##  </summary>\n"
                             "## </param>\n"
                             "#\n"
                             "interface(`ravk_manage_var_log_dir',`\n"
                             "    gen_require(`\n"
                             "        type ravk_var_log_t;\n"
                             "    ')\n"
                             "\n"
                             "    allow $1 ravk_var_log_t:dir manage_dir_perms;\n"
                             "')\n"
                             "########################################\n"
                             "## <summary>\n"
                             "##  Common file type.\n"
                             "## </summary>\n"
                             "## <param name=\"type\">\n"
                             "##  <summary>\n"
                             "##  Type to be used for files.\n"
                             "##  </summary>\n"
                             "## </param>\n"
                             "#\n"
                             "interface(`ravk_files_type',`\n"
                             "    gen_require(`\n"
                             "        attribute ravk_file_type;\n"
                             "    ')\n"
                             "\n"
                             "    typeattribute $1 ravk_file_type;\n"
                             "')\n";

} // namespace rulepatterns
