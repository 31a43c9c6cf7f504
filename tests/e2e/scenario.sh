# shellcheck shell=bash
# The game that both end-to-end drivers play, under X11 (game.sh) and in Wayland (wayland.sh):
# the cart drawn and standing at the start, steered right and left, driven out of the view until
# everything freezes, and a new game started with a click. Source it, then call play_scenario. The
# driver gives:
#   shot NAME      a screenshot of the whole screen to $work/NAME.png;
#   pointer_to X Y and click_at X Y, in screen pixels;
#   after_restart  what else it checks once the click has been given (may do nothing);
# and sets client (the client area on the screenshots, WxH+X+Y), cx, cy, width and height.
# shellcheck disable=SC2154  # those are the driver's

# The x of the cart's centre in the client area of screenshot $1, and whether x $1 is near the
# client's centre: the link's fall pushes the cart a little before the first shot, more on a
# busy machine (the window tests check the exact start).
cart_x() { cart_x_in "$work/$1.png" "$client"; }
near_centre() { (($1 >= width / 2 - 40 && $1 <= width / 2 + 40)); }
# Whether the screenshot $1, taken now, shows the cart.
cart_shown() { shot "$1" && [[ "$(cart_box_in "$work/$1.png" "$client")" != 0x0* ]]; }
# Whether the cart has followed the pointer right of x $waited_x, then left of $right_x; whether a
# new game has its cart near the centre.
rightward() { shot right && right_x=$(cart_x right) && ((right_x > waited_x + 5)); }
leftward() { shot left && left_x=$(cart_x left) && ((left_x < right_x - 5)); }
restarted() { shot restarted && restart_x=$(cart_x restarted) && near_centre "$restart_x"; }
# Whether two screenshots 0.3 s apart are the same.
frozen() {
  shot a
  sleep 0.3
  shot b
  same_picture "$work/a.png" "$work/b.png"
}

play_scenario() {
  local start_x box x shots
  within 30 cart_shown start || fail "no cart on screen"
  start_x=$(cart_x start)
  # However the pointer stands, the cart must not run off at the start.
  sleep 0.5
  shot waited
  waited_x=$(cart_x waited)
  for x in "$start_x" "$waited_x"; do
    near_centre "$x" || fail "cart at x $start_x, then $waited_x, before any steering"
  done
  echo "cart starts at x $start_x and is at $waited_x half a second later"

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
  within 150 frozen || fail "the game did not stop after the cart left the view"
  box=$(cart_box_in "$work/b.png" "$client")
  # At most the left part of the disc is still in view, its centre just beyond the right edge.
  [[ "$box" == 0x0* ]] || (($(cart_x b) > width - 30)) || fail "stopped with the cart at $box"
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

  # A click anywhere on the picture starts a new game, the cart centred and running again.
  click_at $((cx + 100)) $((cy + height - 20))
  after_restart
  within 30 restarted || fail "no new game after a click: cart at x $restart_x"
  sleep 0.3
  shot later
  same_picture "$work/restarted.png" "$work/later.png" && fail "the restarted game does not run"
  echo "a click restarted the game"
}
