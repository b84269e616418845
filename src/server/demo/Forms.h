#pragma once
// The printed forms the demo company's SystemForm rows name, installed in a
// working directory: every file of the shipped forms folder into its "forms"
// folder, and the ledger voucher form, which the print window looks for in
// the working directory itself, as Form_GLAuto.frf.
#include <QString>

namespace meridox::server {

// Copies the forms of `source` (a folder, or the tool's own ":/forms") into
// `workingDirectory`; files already there are kept, since an installation
// designs its own. Returns the number of files written; throws Error when a
// file cannot be written.
int installForms(const QString& source, const QString& workingDirectory);

} // namespace meridox::server
