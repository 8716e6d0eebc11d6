# Sourced by run.sh and examples/run-example.sh (bash) inside a private
# network namespace whose loopback holds 10.77.0.1/24.
#
# start_demo_simulators SIM
#   Starts SIM (the lulib-sim program) with the demo's simulated controllers:
#   ENLUX at 10.77.0.11, HVLUX at 10.77.0.12, ENLU4 at 10.77.0.13, and LU1,
#   LU6 and an HVLUX on pseudo-terminals. Returns once they all listen; the
#   shell's exit stops them (stop_demo_simulators). Sets demo_dir (a new folder with the
#   pseudo-terminals' links and sim.log, what the devices receive, kept for
#   reading afterwards), demo_serial_ports (for LULIB_SERIAL_PORTS) and
#   demo_sim (the simulators' process id). Exits when they do not start.
start_demo_simulators() {
    local sim_program=$1
    demo_dir=$(mktemp -d /tmp/lulib-demo.XXXXXX)
    demo_serial_ports="$demo_dir/lu1:$demo_dir/lu6:$demo_dir/hvlux"
    # A plain file, not a pipe: the simulators may write more later.
    "$sim_program" --network ENLUX@10.77.0.11 --network HVLUX@10.77.0.12 --network ENLU4@10.77.0.13 \
        --serial LU1="$demo_dir/lu1" --serial LU6="$demo_dir/lu6" --serial HVLUX="$demo_dir/hvlux" \
        --log "$demo_dir/sim.log" >"$demo_dir/sim.out" &
    demo_sim=$!
    trap stop_demo_simulators EXIT
    local tries=0
    until grep -qx 'lulib-sim: ready' "$demo_dir/sim.out" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$demo_sim" 2>/dev/null; then
            echo "$(basename "$0"): the simulators did not start:" >&2
            cat "$demo_dir/sim.out" >&2
            exit 1
        fi
        sleep 0.1
    done
}

stop_demo_simulators() {
    kill "$demo_sim" 2>/dev/null || true
    wait "$demo_sim" 2>/dev/null || true
}
