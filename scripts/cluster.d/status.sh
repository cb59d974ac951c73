# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# scripts/cluster status: what of the cluster runs. Sourced by
# scripts/cluster.

status() {
    local rc=0
    if [ -n "$(pvmd_pids)" ]; then say "pvm: running"; else
        say "pvm: stopped"
        rc=3
    fi
    if [ -n "$(munged_pids)" ]; then say "munge: running"; else
        say "munge: stopped"
        rc=3
    fi
    if [ -f "$dir/net/range" ]; then
        say "machines: $(tr '\n' ' ' < "$dir/net/hosts")(bridge $bridge)"
        say "pvm hosts: $(pvm_conf_hosts | tr '\n' ' ')"
        [ ! -f "$dir/net/delay/ms" ] || say "delay: $(cat "$dir/net/delay/ms") ms each way on the submit host's link"
    fi
    if [ -n "$(slurmctld_pids)" ] && slurm scontrol ping > /dev/null 2>&1; then
        say "slurm: controller up ($conf)"
        slurm sinfo -o '%R %a %t %D %N' | sed 's/^/cluster:   /'
    else
        say "slurm: stopped"
        rc=3
    fi
    return "$rc"
}
