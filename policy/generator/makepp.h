// PP编译基础类: one object holds the whole state of one policy generation
// request and carries every step, from the module and type names to the
// built module handed over for packaging.
#pragma once

#include <ravk/values.h>

#include <string>
#include <utility>
#include <vector>

class EncodedFile;

class RAVK_EXPORT MakePP {
public:
    // Keeps references to `softdict` and `mgzylabel`: the caller keeps them
    // alive and unchanged while the object is used. Throws ravk::KeyError when
    // the description lacks "softname" or "secpname".
    MakePP(const ravk::Value &softdict, const std::string &sysname, const ravk::Value &mgzylabel);
    virtual ~MakePP();
    MakePP(const MakePP &) = delete;
    MakePP &operator=(const MakePP &) = delete;

    virtual bool policyCheck();
    virtual bool generateFc();
    virtual bool generateTe();
    virtual ravk::StepResult generateIfFcTe();
    virtual ravk::StepResult compilePP(const std::string &system);

    const ravk::Value &softdict;
    std::string sysname;
    const ravk::Value &mgzylabel;

    std::string sename;
    std::string selabel;
    std::string selabel_prkill_t;
    std::string selabel_exec_t;
    std::string selabel_pexec_t;
    std::string selabel_protect_t;
    std::string selabel_private_t;
    ravk::Value policy_files;
    std::string secpname;
    std::string policydir;

    std::vector<std::string> addfclabel;
    std::vector<std::string> daemoncount;
    std::vector<std::string> prkillcount;
    std::vector<std::string> pubuilcount;
    std::vector<std::string> softdir_protect;
    std::vector<std::string> softdir_private;

    // The makefile chosen for `sysname`; empty until generateIfFcTe sets it.
    std::string system;

protected:
    // The package that the platform makes: "/root/" + secpname + ".secp".
    std::string packageFile() const;

private:
    std::string refusal() const;
    void removeModulePackage() const;
    void writeFcEntries(EncodedFile &fc);
    // The parts of the .te source, in the order generateTe writes them.
    void writeTeHeader(EncodedFile &te);
    std::vector<std::string> writeTeRequireBlock(EncodedFile &te, const ravk::Value &platform);
    void writeTeTypes(EncodedFile &te);
    void writeTeInterfaceCalls(EncodedFile &te, const ravk::Value &platform);
    void writeTeResourceGrants(EncodedFile &te, const std::vector<std::string> &te_type_class);
    void writeTeDomainRules(EncodedFile &te);
    ravk::Value packageDescriptor() const;

    // Each line of the .fc source with the path the user ticked for it: a
    // refused build names the lines' paths in the platform's form.
    std::vector<std::pair<std::string, std::string>> fcLines_;
};
