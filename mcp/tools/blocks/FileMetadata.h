#pragma once
// The "file" member of a file source: where it is, how it is stored and read, its state, how it is
// followed, the times it holds and how it rotates.

namespace qv {
class DocumentSession;
class Workspace;
}  // namespace qv

namespace qv::mcp {
struct InvestigationEnvironment;
struct JsonOut;
}  // namespace qv::mcp

namespace qv::mcp::detail {

// Writes the key and the object. Asking for the time range starts reading the file's times when no
// job has yet.
void writeFileMetadata(JsonOut& out, DocumentSession& session, const InvestigationEnvironment& environment,
                       const Workspace& workspace);

}  // namespace qv::mcp::detail
