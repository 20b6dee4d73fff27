#!/usr/bin/env bash
# The hosted game services for development and tests, on this machine only:
#   tools/cloud-server.sh start   installs what is missing, starts PostgreSQL and the server
#   tools/cloud-server.sh stop    stops what start started
#   tools/cloud-server.sh status
# Everything lives in the state folder ($CANOPY_CLOUD_STATE, else $XDG_STATE_HOME/canopy-cloud,
# else /tmp/canopy-cloud-$UID): the database cluster, the generated keys (keys.json, readable by
# its owner only), the logs, and server.json with the address and application id the game needs.
# Exit status 77: PostgreSQL cannot run on this machine (tests skip on it).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
app="$repo/tools/cloud-server"
if [ -n "${CANOPY_CLOUD_STATE:-}" ]; then
    state="$CANOPY_CLOUD_STATE"
elif [ -n "${XDG_STATE_HOME:-}" ]; then
    state="$XDG_STATE_HOME/canopy-cloud"
else
    state="/tmp/canopy-cloud-$(id -u)"
fi
appId="canopy-quest"

say() { echo "cloud-server: $*" >&2; }

unavailable() {
    mkdir -p "$state"
    echo "$*" >"$state/unavailable"
    say "$*"
    exit 77
}

pgbin() {
    local d
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/initdb" ] && { echo "$d"; return 0; }
    done
    return 1
}

freeport() {
    node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}

# PostgreSQL refuses to run as root: the cluster then belongs to the postgres account.
as_db() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

install_missing() {
    if ! pgbin >/dev/null; then
        if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
            say "installing PostgreSQL"
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q postgresql >/dev/null ||
                unavailable "PostgreSQL is not installed and apt-get could not install it"
        fi
        pgbin >/dev/null || unavailable "PostgreSQL is not installed (apt-get install postgresql, as root)"
    fi
    command -v node >/dev/null || { say "node is not installed"; exit 1; }
    if [ ! -f "$app/node_modules/.package-lock.json" ] ||
        ! cmp -s <(node -e "console.log(JSON.stringify(require('$app/package-lock.json').packages['node_modules/parse-server'].version))") \
                 <(node -e "console.log(JSON.stringify(require('$app/node_modules/parse-server/package.json').version))" 2>/dev/null); then
        say "installing the server's packages (npm ci)"
        (cd "$app" && npm ci --no-audit --no-fund --loglevel=error >&2)
    fi
}

running() {
    [ -f "$state/server.pid" ] && kill -0 "$(cat "$state/server.pid")" 2>/dev/null
}

# The cluster's folder: in the state folder, or for root (whose folders the postgres account may
# not enter) in one of /tmp named after it.
pgdir() {
    if [ "$(id -u)" = 0 ]; then
        echo "/tmp/canopy-cloud-pg-$(echo "$state" | md5sum | cut -c1-12)"
    else
        echo "$state/pg"
    fi
}

start_db() {
    local bin pg
    pg="$(pgdir)"
    bin="$(pgbin)"
    if [ ! -f "$pg/data/PG_VERSION" ]; then
        rm -rf "$pg"
        mkdir -p "$pg/data" "$pg/socket"
        [ "$(id -u)" = 0 ] && chown -R postgres: "$pg"
        chmod 700 "$pg/data" "$pg/socket"
        # Only the cluster's owner reaches its socket folder; TCP needs the role's password.
        as_db "$bin/initdb" -D "$pg/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
            -E UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 ||
            unavailable "PostgreSQL cannot create its cluster here (see $state/initdb.log)"
    fi
    local port
    port="$(node -p "require('$state/keys.json').dbPort")"
    # One left running by a start whose stop never came is stopped first: it may hold an old port.
    as_db "$bin/pg_ctl" -D "$pg/data" status >/dev/null 2>&1 && as_db "$bin/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null
    as_db "$bin/pg_ctl" -D "$pg/data" -l "$pg/postgres.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pg/socket -c fsync=on" \
        start >/dev/null || unavailable "PostgreSQL does not start here (see $pg/postgres.log)"
    # The role and the database, once; the password goes through stdin, never argv.
    local password
    password="$(node -p "require('$state/keys.json').dbPassword")"
    as_db "$bin/psql" -q -h "$pg/socket" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 >/dev/null <<SQL
SELECT 'CREATE ROLE canopy LOGIN' WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'canopy')\gexec
ALTER ROLE canopy PASSWORD '$password';
SELECT 'CREATE DATABASE canopy OWNER canopy' WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'canopy')\gexec
SQL
}

make_keys() {
    [ -f "$state/keys.json" ] && return 0
    local dbPort port master password
    dbPort="$(freeport)"
    port="${CANOPY_CLOUD_PORT:-$(freeport)}"
    master="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    password="$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    (
        umask 077
        cat >"$state/keys.json" <<JSON
{"appId": "$appId", "port": $port, "dbPort": $dbPort, "dbPassword": "$password",
 "masterKey": "$master",
 "databaseURI": "postgres://canopy:$password@127.0.0.1:$dbPort/canopy"}
JSON
    )
}

start() {
    mkdir -p "$state"
    chmod 711 "$state"
    rm -f "$state/unavailable"
    if running; then
        say "already running ($(cat "$state/server.json"))"
        return 0
    fi
    install_missing
    make_keys
    start_db
    local port
    port="$(node -p "require('$state/keys.json').port")"
    rm -f "$state/ready"
    CANOPY_CLOUD_STATE="$state" nohup node "$app/server.js" >>"$state/server.log" 2>&1 &
    echo $! >"$state/server.pid"
    local i
    for i in $(seq 1 600); do
        [ -f "$state/ready" ] && break
        kill -0 "$(cat "$state/server.pid")" 2>/dev/null || { say "the server stopped (see $state/server.log)"; tail -5 "$state/server.log" >&2; exit 1; }
        sleep 0.1
    done
    [ -f "$state/ready" ] || { say "the server did not start within 60 s (see $state/server.log)"; exit 1; }
    echo "{\"url\": \"http://127.0.0.1:$port/parse\", \"appId\": \"$appId\"}" >"$state/server.json"
    say "game services at http://127.0.0.1:$port/parse (application id $appId; state in $state)"
}

stop() {
    if [ -f "$state/server.pid" ]; then
        local pid
        pid="$(cat "$state/server.pid")"
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
        fi
        rm -f "$state/server.pid" "$state/ready"
    fi
    local bin
    if [ -f "$(pgdir)/data/postmaster.pid" ] && bin="$(pgbin)"; then
        as_db "$bin/pg_ctl" -D "$(pgdir)/data" -m fast -w stop >/dev/null || true
    fi
    say "stopped"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
status) if running; then cat "$state/server.json"; else echo "not running"; exit 1; fi ;;
*) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
