// Line icons of the household by name: category icons, account-type icons and a few marks.
import {
  Baby, Banknote, Bike, Book, Briefcase, Bus, Car, Circle, Coffee, CreditCard, Dog, Dumbbell, Ellipsis, Fuel,
  Gamepad, Gift, GraduationCap, Hammer, HandCoins, Heart, HeartPulse, Home, Landmark, Music, PartyPopper, PiggyBank,
  Pill, Plane, Plus, Receipt, RotateCcw, Scissors, Shield, Shirt, ShoppingBag, ShoppingCart, Smartphone, Sparkles,
  Tag, Train, TrendingUp, Tv, Users, Utensils, Vault, Wallet, Wifi, Zap, type LucideIcon,
} from 'lucide-react';

const ICONS: Readonly<Record<string, LucideIcon>> = {
  home: Home, 'shopping-cart': ShoppingCart, utensils: Utensils, coffee: Coffee, train: Train, car: Car, bus: Bus,
  bike: Bike, fuel: Fuel, 'heart-pulse': HeartPulse, pill: Pill, shield: Shield, tv: Tv, wifi: Wifi,
  smartphone: Smartphone, 'shopping-bag': ShoppingBag, shirt: Shirt, scissors: Scissors, 'party-popper': PartyPopper,
  music: Music, gamepad: Gamepad, dumbbell: Dumbbell, plane: Plane, landmark: Landmark, gift: Gift, heart: Heart,
  baby: Baby, dog: Dog, book: Book, 'graduation-cap': GraduationCap, zap: Zap, hammer: Hammer, receipt: Receipt,
  users: Users, briefcase: Briefcase, sparkles: Sparkles, 'trending-up': TrendingUp, 'rotate-ccw': RotateCcw,
  'hand-coins': HandCoins, plus: Plus, wallet: Wallet, 'piggy-bank': PiggyBank, 'credit-card': CreditCard,
  banknote: Banknote, vault: Vault, tag: Tag, ellipsis: Ellipsis, circle: Circle,
};

/** A named icon centred in a square, drawn at 52 % of the square with a thin stroke. */
export function HouseholdIcon({ name, size = 28 }: { readonly name: string | undefined; readonly size?: number }) {
  const Icon = (name && ICONS[name]) || Tag;
  return (
    <span className="hh-icon" style={{ width: size, height: size }} aria-hidden="true">
      <Icon size={Math.round(size * 0.52)} strokeWidth={1.3} />
    </span>
  );
}
