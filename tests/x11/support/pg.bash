# A throwaway PostgreSQL cluster for a test on a real X server; sourced after x11.bash.
# The server listens on a Unix socket in its own folder only, runs as nobody when the test runs
# as root, and is stopped by stop_pg (the script's cleanup calls it).

# The server's programs; empty when they are not installed.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
pg_as=()
pg_dir=

# start_pg DIR: makes and starts the cluster in DIR/pg; sets PGHOST and friends for psql.
start_pg() {
  pg_dir=$1/pg
  mkdir -p "$pg_dir"
  if [[ $(id -u) -eq 0 ]]; then
    chown nobody: "$pg_dir"
    pg_as=(runuser -u nobody --)
  fi
  printf 'test-admin-only\n' >"$pg_dir/pw"
  [[ ${#pg_as[@]} -eq 0 ]] || chown nobody: "$pg_dir/pw"
  "${pg_as[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U zeko_admin --pwfile="$pg_dir/pw" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$pg_dir/initdb.log" 2>&1 ||
    fail "initdb: $(tail -n5 "$pg_dir/initdb.log")"
  pg_start
  export PGHOST=$pg_dir PGPORT=5432 PGUSER=zeko_admin PGPASSWORD=test-admin-only PGDATABASE=postgres
}
pg_start() {
  "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
    -o "-k $pg_dir -c listen_addresses= -c fsync=off" start >/dev/null ||
    fail "the server did not start: $(tail -n5 "$pg_dir/server.log")"
}
# pg_stop [MODE]: fast by default.
pg_stop() {
  "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -w -t 60 -m "${1:-fast}" stop >/dev/null
}
stop_pg() {
  [[ -n $pg_dir && -e $pg_dir/data/postmaster.pid ]] && pg_stop immediate 2>/dev/null || true
}
# One value of a query as the cluster's superuser.
sql() { psql -X -A -t -v ON_ERROR_STOP=1 -c "$1"; }
