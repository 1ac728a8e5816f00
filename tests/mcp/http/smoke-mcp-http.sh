#!/usr/bin/env bash
# MCP over HTTP of the real window under a virtual X server, checked by stock clients: the official
# TypeScript SDK's client and the MCP inspector's command-line mode connect to the window's endpoint
# with the bearer token from the data folder, initialize, list the tools and call varnek_status.
# The clients' npm packages (tests/mcp/client) are installed into the build tree once. Exits 77
# (skipped) when Xvfb or Node.js is missing.
#
# usage: tests/mcp/http/smoke-mcp-http.sh path/to/varnek BUILD_FOLDER
set -euo pipefail

varnek=$(realpath "${1:?usage: smoke-mcp-http.sh path/to/varnek BUILD_FOLDER}")
build=$(realpath "${2:?usage: smoke-mcp-http.sh path/to/varnek BUILD_FOLDER}")
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../../..")
for tool in Xvfb node npm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "smoke-mcp-http: $tool is not installed; skipped" >&2; exit 77; }
done
clients="$build/mcp-client"
"$root/tests/mcp/client/install-clients" "$build"
modules="$clients/node_modules"

export LSAN_OPTIONS="suppressions=$root/tests/support/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/run"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
scope="mcphttp-$$"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$XDG_DATA_HOME/Varnek"
printf 'mcp.http.enabled=1\nmcp.http.port=%s\nmcp.allowWindow=1\n' "$port" >"$XDG_DATA_HOME/Varnek/settings.ini"

cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
varnek=$1 scope=$2 work=$3 port=$4 here=$5 modules=$6
wait_seconds=${VARNEK_SMOKE_WAIT:-120}
"$varnek" --internal-instance-scope "$scope" 2>"$work/varnek.err" &
pid=$!
fail() {
  echo "smoke-mcp-http: $*" >&2
  echo "smoke-mcp-http: the program's last messages:" >&2
  tail -n 20 "$work/varnek.err" >&2
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1
}
token_file="$XDG_DATA_HOME/Varnek/mcp-http.token"
deadline=$((SECONDS + wait_seconds))
until [ -s "$token_file" ] && (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the window ended before it listened"
  [ "$SECONDS" -lt "$deadline" ] || fail "no listener on port $port within $wait_seconds s"
  sleep 0.2
done
[ "$(stat -c %a "$token_file")" = 600 ] || fail "the token file is not the user's alone"
token=$(tail -c +9 "$token_file")
url="http://127.0.0.1:$port/mcp"

node "$here/sdk-http-client.mjs" "$modules" "$url" "$token" || fail "the SDK client failed"

inspector=("$modules/.bin/mcp-inspector" --cli "$url" --transport http --header "Authorization: Bearer $token")
listed=$(timeout "$wait_seconds" "${inspector[@]}" --method tools/list) || fail "inspector tools/list failed"
case "$listed" in *'"varnek_status"'*) ;; *) fail "inspector tools/list lacks varnek_status: ${listed:0:300}" ;; esac
called=$(timeout "$wait_seconds" "${inspector[@]}" --method tools/call --tool-name varnek_status) ||
  fail "inspector tools/call failed"
case "$called" in *'"isError": true'*|*'"isError":true'*) fail "inspector status call refused: ${called:0:300}" ;; esac
echo "smoke-mcp-http: inspector listed the tools and called varnek_status"

timeout "$wait_seconds" "$varnek" --internal-instance-scope "$scope" app exit || fail "app exit was not accepted"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the window ended with exit code $code"
echo "smoke-mcp-http: passed"
INNER
chmod +x "$work/run.sh"
"$root/scripts/with-xvfb" "$work/run.sh" "$varnek" "$scope" "$work" "$port" "$here" "$modules"
