# shellcheck shell=bash
# The game that both end-to-end drivers play, under X11 (game.sh) and in Wayland (wayland.sh):
# the cart drawn and standing at the start, steered right and left, driven out of the view until
# everything freezes, and a new game started with a click. Source it, then call play_scenario. The
# driver gives:
#   shot NAME      a screenshot of the whole screen to $work/NAME.png;
#   pointer_to X Y and click_at X Y, in screen pixels;
#   after_restart  what else it checks once the click has been given (may do nothing);
# and sets game (the program), client (the client area on the screenshots, WxH+X+Y), cx, cy,
# width, height and game_started (the time in ns just before the game was started).
# shellcheck disable=SC2154  # those are the driver's

# The x of the cart's centre in the client area of screenshot $1.
cart_x() { cart_x_in "$work/$1.png" "$client"; }
# Where the pointer stands before any steering, in client x: at the centre, where a new game puts
# it under X11 and XWayland; natively on Wayland the game has no pointer at the start (no drive)
# and keeps it where it was clicked, so that driver clicks at the centre for a new game (the
# driver may set click_x, the client x of that click; 100 otherwise).
centre_x=$((width / 2)) click_x=${click_x:-100}
# The farthest in px that a new game's cart can stand from the centre, by the model, if it began
# at $1 (ns) and the pointer has been still at any of the client x's that follow, or nowhere: the
# largest of their columns in the game's table in reach/ (what cart_reach prints, which a unit
# test checks against the game), in its first row at or after the tenth of a second reached now.
# A game ticks no faster than its timer, so that is a bound for a screenshot taken before now.
reach() {
  local since=$1 tenths table
  shift
  tenths=$((($(date +%s%N) - since + 99999999) / 100000000))
  table="$(dirname "${BASH_SOURCE[0]}")/reach/$(basename "$game").txt"
  awk -v t="$tenths" -v want=" $* " '
    NR == 1 { for (i = 3; i <= NF; i++) if (index(want, " " $i " ")) use[i] = 1; next }
    $1 >= t { m = $2; for (i in use) if ($i > m) m = $i; print m; found = 1; exit }
    END { exit !found }' "$table" || fail "$tenths tenths of a second: beyond the table $table"
}
# Whether x $1, measured now, lies within that reach of the client's centre (the arguments after
# $1 are reach's), which it leaves in far. Two px more: the centre of the bounding box of an
# antialiased disc may be off by 1 px, and the table's leans are a grid, between whose points the
# reach may be 1 px more (a grid half as fine again gives at most that).
near_centre() {
  local x=$1 most
  shift
  most=$(reach "$@") || exit 1
  far=$((most + 2))
  ((x >= width / 2 - far && x <= width / 2 + far))
}
# Whether the screenshot $1, taken now, shows the cart.
cart_shown() { shot "$1" && [[ "$(cart_box_in "$work/$1.png" "$client")" != 0x0* ]]; }
# Whether the cart has followed the pointer right of x $waited_x, then left of $right_x; whether a
# new game, started by the click given at $clicked, shows its cart within reach of the centre.
rightward() { shot right && right_x=$(cart_x right) && ((right_x > waited_x + 5)); }
leftward() { shot left && left_x=$(cart_x left) && ((left_x < right_x - 5)); }
restarted() {
  cart_shown restarted && restart_x=$(cart_x restarted) &&
    near_centre "$restart_x" "$clicked" "$centre_x"
}
# Whether the game has stopped, judged from a screenshot taken now: the cart's centre beyond an
# edge of the client, where the tick that drew it stopped the clock. So at most part of the disc is
# in view, no more than a radius (the start's) of it, which the bounding box of an antialiased disc
# gives to within 1 px; and a second screenshot is the same, which a cart still on its way out
# does not give. The scenario drives it out on the right, but on a busy machine the pointer may
# come there only after the cart has left on the left.
frozen() {
  local left visible
  shot a
  box=$(cart_box_in "$work/a.png" "$client")
  left=${box#*+}
  left=${left%%+*}
  visible=${box%%x*}
  [[ "$box" == 0x0* ]] || ((left >= width - radius || (left == 0 && visible <= radius))) ||
    return 1
  shot b
  same_picture "$work/a.png" "$work/b.png"
}
# Whether screenshot $1, taken now, differs from the screenshot $2.
changed() { shot "$1" && ! same_picture "$work/$1.png" "$work/$2.png"; }

play_scenario() {
  local start_x box shots far far_start radius clicks
  within 30 cart_shown start || fail "no cart on screen"
  start_x=$(cart_x start)
  box=$(cart_box_in "$work/start.png" "$client")
  # The disc spans x - radius to x + radius - 1, less its rim on both sides alike.
  radius=$((${box%%x*} / 2))
  # However the pointer stands, the cart must not run off at the start: it goes no farther than
  # the links' fall can take it in the time that has passed.
  near_centre "$start_x" "$game_started" "$centre_x" ||
    fail "cart at x $start_x, more than $far px off the centre, before any steering"
  far_start=$far
  sleep 0.5
  shot waited
  waited_x=$(cart_x waited)
  near_centre "$waited_x" "$game_started" "$centre_x" ||
    fail "cart at x $start_x, then $waited_x, more than $far px off the centre, before any steering"
  echo "cart starts at x $start_x and is at $waited_x half a second later (within $far_start, then $far px of the centre by the model)"

  # Steer over the window: right of the cart, then left of it. The cart may be falling the other
  # way when the pointer arrives: turning it takes a moment.
  pointer_to $((cx + width / 2 + 150)) $((cy + height / 2))
  within 30 rightward || fail "cart did not follow the pointer right: $waited_x -> $right_x"
  pointer_to $((cx + width / 2 - 150)) $((cy + height / 2))
  within 30 leftward || fail "cart did not follow the pointer left: $right_x -> $left_x"
  echo "cart followed the pointer: x $waited_x -> $right_x -> $left_x"

  # To the window's right edge and on beyond it: the cart leaves the view and everything freezes.
  pointer_to $((cx + width - 1)) $((cy + height / 2))
  pointer_to 1023 $((cy + height / 2))
  within 150 frozen || fail "the game did not stop after the cart left the view: the cart at $box"
  # Stopped for good, not only out of sight with its clock stopped: steered back toward the
  # middle, a running cart would come back through the view within about 1.5 s. (The cart is
  # judged, not the whole picture: a compositor may draw the pointer into its screenshots.)
  pointer_to $((cx + width / 2)) $((cy + height / 2))
  for ((shots = 0; shots < 10; shots++)); do
    sleep 0.3
    shot steered_back
    [[ "$(cart_box_in "$work/steered_back.png" "$client")" == "$box" ]] ||
      fail "the game went on after the cart left the view"
  done
  echo "stopped once the cart left the view"

  # A click anywhere on the picture starts a new game, the cart centred and running again. On a
  # busy machine a virtual mouse's press and release can reach the game together, as no click at
  # all: a click that starts nothing is given again, at most twice.
  for ((clicks = 1; clicks <= 3; clicks++)); do
    restart_x=
    clicked=$(date +%s%N)
    click_at $((cx + click_x)) $((cy + height - 20))
    after_restart
    within 30 restarted && break
    if [[ -n "$restart_x" ]]; then
      echo "no new game after click $clicks: cart at x $restart_x, more than $far px off the centre"
    else
      echo "no new game after click $clicks: no cart in view"
    fi
  done
  ((clicks <= 3)) || fail "no new game after $((clicks - 1)) clicks"
  within 30 changed later restarted || fail "the restarted game does not run"
  echo "click $clicks restarted the game: cart at x $restart_x, within $far px of the centre"
}
