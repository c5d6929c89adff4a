# Sourced by the scripts that run the headless tour: tour_steps FOLDER PATTERN reads the
# `# step TIME NAME` and `# end TIME` lines of tools/tour/tour.touches into tour_shots (the
# host's --screenshot flags, one picture a step, named by PATTERN from the step's number and
# name, e.g. '%02d-%s') and tour_end (the run's length).
tour_touches=tools/tour/tour.touches

tour_steps() {
  local folder=$1 pattern=$2 hash kind time name n=0
  tour_shots=()
  tour_end=""
  while read -r hash kind time name; do
    [ "$hash" = "#" ] || continue
    if [ "$kind" = step ]; then
      n=$((n + 1))
      # shellcheck disable=SC2059
      tour_shots+=(--screenshot "$time:$folder/$(printf "$pattern" "$n" "$name").png")
    elif [ "$kind" = end ]; then
      tour_end=$time
    fi
  done < "$tour_touches"
}
